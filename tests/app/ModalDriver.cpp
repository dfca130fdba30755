/*
 * Drives the program's modal windows from a queue of scripted steps. A 10 ms timer polls for the
 * active modal widget and records a Seen description of each new one. It then takes the next step
 * and runs it on a fresh zero-delay timer call; with no step left, it counts the window as
 * unexpected and cancels it. An application-wide event filter clears the handled marker when that
 * same widget is shown again, so a reused prompt is answered once more. The press, key, choose and
 * cancel steps are built by the static factories, and Kinds lists the kinds seen in order.
 */
#include "ModalDriver.h"
#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

QString plain(QString text)
{
    return text.remove('&');
}

// File dialogs become "save" or "open" with their name, filters and folder, and message boxes
// become "message". A window titled "Save the changes?" is a "prompt", and anything else is named
// by its title.
ModalDriver::Seen describe(QWidget* w)
{
    ModalDriver::Seen seen;
    if (auto* dialog = qobject_cast<QFileDialog*>(w)) {
        seen.kind = dialog->acceptMode() == QFileDialog::AcceptSave ? "save" : "open";
        if (auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit"))
            seen.text = edit->text();
        seen.filters = dialog->nameFilters();
        seen.filter = dialog->selectedNameFilter();
        seen.folder = dialog->directory().absolutePath();
    } else if (auto* box = qobject_cast<QMessageBox*>(w)) {
        seen.kind = "message";
        seen.text = box->text();
        seen.detail = box->informativeText();
    } else if (w->windowTitle() == "Save the changes?") {
        seen.kind = "prompt";
    } else {
        seen.kind = w->windowTitle();
    }
    return seen;
}

} // namespace

ModalDriver::ModalDriver()
{
    m_timer.setInterval(10);
    connect(&m_timer, &QTimer::timeout, this, [this] { poll(); });
    m_timer.start();
    // Installed on the whole application so that Show events from every widget reach eventFilter.
    qApp->installEventFilter(this);
}

ModalDriver::~ModalDriver()
{
    qApp->removeEventFilter(this);
}

bool ModalDriver::eventFilter(QObject* watched, QEvent* event)
{
    // A reused prompt shown again is a new window to answer.
    if (event->type() == QEvent::Show && watched == m_handled)
        m_handled = nullptr;
    // Returning false only watches the event; it still reaches the widget.
    return false;
}

ModalDriver& ModalDriver::then(Step step)
{
    m_steps.push_back(std::move(step));
    return *this;
}

void ModalDriver::poll()
{
    QWidget* w = QApplication::activeModalWidget();
    // When no modal is showing, the marker is cleared, so the next modal is answered even if it is
    // the same widget.
    if (!w || !w->isVisible()) {
        m_handled = nullptr;
        return;
    }
    // A step has answered this window; wait until it has gone (a reused prompt comes back
    // as the same widget).
    if (w == m_handled)
        return;
    m_handled = w;
    seen.push_back(describe(w));
    if (qEnvironmentVariableIsSet("MODAL_DEBUG"))
        qWarning("modal: %s %s", qPrintable(seen.back().kind), qPrintable(seen.back().text));
    // An unscripted window still goes into seen before it is cancelled, so tests can report what
    // appeared.
    if (m_steps.empty()) {
        ++unexpected;
        QPointer<QWidget> target = w;
        QTimer::singleShot(0, this, [target] {
            if (target)
                cancel()(target);
        });
        return;
    }
    Step step = std::move(m_steps.front());
    m_steps.pop_front();
    // Answered from a fresh timer event: the answer may open the next modal window, whose
    // event loop must still deliver this timer.
    QPointer<QWidget> target = w;
    QTimer::singleShot(0, this, [step = std::move(step), target] {
        if (target)
            step(target);
    });
}

ModalDriver::Step ModalDriver::press(QString const& caption)
{
    return [caption](QWidget* w) {
        for (QAbstractButton* button : w->findChildren<QAbstractButton*>()) {
            if (button->isVisible() && plain(button->text()) == caption) {
                QTest::mouseClick(button, Qt::LeftButton);
                return;
            }
        }
        ADD_FAILURE() << "no button " << caption.toStdString();
        if (auto* dialog = qobject_cast<QDialog*>(w))
            dialog->reject();
    };
}

ModalDriver::Step ModalDriver::key(int qtKey)
{
    return [qtKey](QWidget* w) {
        // Keys go to the focused widget when it lies inside the modal's window; otherwise they go
        // to the modal itself.
        QWidget* target = QApplication::focusWidget();
        if (!target || target->window() != w->window())
            target = w;
        QTest::keyClick(target, static_cast<Qt::Key>(qtKey));
    };
}

ModalDriver::Step ModalDriver::choose(std::string const& path)
{
    return [path](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        auto* edit = dialog ? dialog->findChild<QLineEdit*>("fileNameEdit") : nullptr;
        auto* box = dialog ? dialog->findChild<QDialogButtonBox*>("buttonBox") : nullptr;
        if (!edit || !box) {
            ADD_FAILURE() << "not a file dialog";
            return;
        }
        edit->setText(QString::fromStdString(path));
        // The accept button follows the dialog's mode: Save for a save dialog, Open otherwise.
        QAbstractButton* accept = box->button(dialog->acceptMode() == QFileDialog::AcceptSave ? QDialogButtonBox::Save
                                                                                                : QDialogButtonBox::Open);
        if (!accept) {
            ADD_FAILURE() << "no accept button";
            return;
        }
        QTest::mouseClick(accept, Qt::LeftButton);
    };
}

ModalDriver::Step ModalDriver::cancel()
{
    // Real dialogs are rejected directly; other modal widgets need a visible "Cancel" button.
    return [](QWidget* w) {
        if (auto* dialog = qobject_cast<QDialog*>(w))
            dialog->reject();
        else
            press("Cancel")(w);
    };
}

std::vector<std::string> Kinds(ModalDriver const& driver)
{
    std::vector<std::string> kinds;
    for (ModalDriver::Seen const& seen : driver.seen)
        kinds.push_back(seen.kind.toStdString());
    return kinds;
}
