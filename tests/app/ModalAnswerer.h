#pragma once
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <string>
#include <vector>

namespace test {

// Answers the program's modal windows as a person would while it lives: a save dialog gets
// the file name typed in and its Save button pressed (or is cancelled when no name was
// given), a question about replacing a file gets Yes, and any other message box is read
// into `messages` and closed with OK.
class ModalAnswerer {
public:
    explicit ModalAnswerer(std::string saveAs = {});
    std::vector<std::string> messages;

private:
    void poll();
    void answer(QWidget*);

    std::string m_saveAs;
    QTimer m_timer;
    QPointer<QWidget> m_answered;
};

} // namespace test
