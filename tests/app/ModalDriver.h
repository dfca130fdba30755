#pragma once
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <deque>
#include <functional>
#include <string>
#include <vector>

class QWidget;

// Answers the program's modal windows (the save-changes prompt, the open and save dialogs,
// message boxes) as a person would, one scripted step per window in the order they come.
// A modal window that comes when no step is left is cancelled and counted as unexpected,
// so a wrong road through the program fails the test instead of hanging it.
class ModalDriver final : public QObject {
public:
    struct Seen {
        QString kind;        // "prompt", "open", "save", "message" or the window's title.
        QString text;        // A message box's text; a file dialog's proposed name.
        QString detail;      // A message box's secondary (informative) text.
        QStringList filters; // A file dialog's name filters.
        QString filter;      // A file dialog's selected name filter.
        QString folder;      // The folder a file dialog shows.
    };
    using Step = std::function<void(QWidget*)>;

    ModalDriver();
    ~ModalDriver() override;

    ModalDriver& then(Step step);
    bool finished() const { return m_steps.empty(); }

    std::vector<Seen> seen;
    int unexpected = 0;

    // Steps.
    static Step press(QString const& caption);  // The button with that caption ("&" ignored).
    static Step key(int qtKey);                  // A key typed into the focused control.
    static Step choose(std::string const& path); // Types the name into a file dialog and accepts it.
    static Step cancel();                        // The dialog's Cancel.

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void poll();
    std::deque<Step> m_steps;
    QPointer<QWidget> m_handled;
    QTimer m_timer;
};

// The kinds of the windows seen, in order ("prompt", "save", ...).
std::vector<std::string> Kinds(ModalDriver const&);
