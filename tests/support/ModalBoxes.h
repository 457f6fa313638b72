#pragma once

// Records and closes the modal message boxes a handler opens, as a user
// pressing OK would.

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <vector>

struct SeenBox {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttonCount = 0;
};

class ModalBoxes {
public:
    // `button`: the text of the button to press; none: OK.
    explicit ModalBoxes(const QString &button = {})
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this, button] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            m_seen.push_back({box->windowTitle(), box->text(), box->icon(),
                              static_cast<int>(box->buttons().size())});
            for (QAbstractButton *offered : box->buttons()) {
                if (!button.isEmpty() && offered->text() == button)
                    return offered->click();
            }
            box->accept();
        });
        m_timer.start();
    }

    const std::vector<SeenBox> &seen() const { return m_seen; }

private:
    QTimer m_timer;
    std::vector<SeenBox> m_seen;
};
