#include "app/StartUp.h"

int main()
{
    return StartUp();
}
