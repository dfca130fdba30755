/*
 * Answers modal windows while a test runs, using a 5 ms timer that polls for the active modal
 * widget. Each new visible modal is answered once, from a separate zero-delay timer call. A file
 * dialog gets the save name and its Save button, and a replace question gets Yes. Any other
 * message box has its text recorded and is closed with OK.
 */
#include "ModalAnswerer.h"
#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace test {

namespace {

// Removes mnemonic markers, so "&Yes" matches the caption "Yes".
QString plain(QString text)
{
    return text.remove('&');
}

void click(QWidget* window, QString const& caption)
{
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        if (button->isVisible() && plain(button->text()) == caption) {
            QTest::mouseClick(button, Qt::LeftButton);
            return;
        }
    }
    ADD_FAILURE() << "no button " << caption.toStdString();
    // When no button matches, a dialog is rejected so its modal loop ends and the test does not
    // hang.
    if (auto* dialog = qobject_cast<QDialog*>(window))
        dialog->reject();
}

} // namespace

ModalAnswerer::ModalAnswerer(std::string saveAs) : m_saveAs(std::move(saveAs))
{
    m_timer.setInterval(5);
    // The timer is the connection's context, so the connection goes away together with the timer
    // member.
    QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { poll(); });
    m_timer.start();
}

void ModalAnswerer::poll()
{
    QWidget* w = QApplication::activeModalWidget();
    // The same widget is not answered twice in a row, because the poll runs again before the
    // deferred answer closes it.
    if (!w || !w->isVisible() || w == m_answered)
        return;
    m_answered = w;
    // Answering may open the next modal window, whose own loop must not run inside
    // this timer's call.
    QTimer::singleShot(0, &m_timer, [this, target = QPointer<QWidget>(w)] {
        if (target)
            answer(target);
    });
}

void ModalAnswerer::answer(QWidget* w)
{
    if (auto* dialog = qobject_cast<QFileDialog*>(w)) {
        auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
        auto* box = dialog->findChild<QDialogButtonBox*>("buttonBox");
        // With no save name given, the dialog is cancelled instead of being saved under an empty
        // name.
        if (!edit || !box || m_saveAs.empty()) {
            dialog->reject();
            return;
        }
        edit->setText(QString::fromStdString(m_saveAs));
        QTest::mouseClick(static_cast<QWidget*>(box->button(QDialogButtonBox::Save)), Qt::LeftButton);
    } else if (auto* message = qobject_cast<QMessageBox*>(w)) {
        if (message->text().contains("already exists")) {
            click(message, "Yes");
            return;
        }
        messages.push_back(message->text().toStdString());
        click(message, "OK");
    } else {
        ADD_FAILURE() << "an unexpected window: " << w->windowTitle().toStdString();
        w->close();
    }
}

} // namespace test
