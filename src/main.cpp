/*
 * Passes every argument after the program name to StartUp and returns its result as the exit code.
 */
#include "app/StartUp.h"

#include <string>
#include <vector>

int main(int argc, char** argv)
{
    std::vector<std::string> documents;
    for (int i = 1; i < argc; ++i)
        documents.emplace_back(argv[i]);
    return StartUp(documents);
}
