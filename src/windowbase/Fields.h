#pragma once

// Edit-field behaviour both windows share.

#include <QObject>
#include <QPointer>

#include <functional>
#include <vector>

class QLineEdit;
class QWidget;

// Sets a field's text only when it differs: an equal text changes nothing,
// neither the cursor nor the selection, and raises no change event.
void SetFieldText(QLineEdit *field, const QString &text);

// The focus rules of a window's edit fields:
// - a field's exit handler runs when the focus moves from it to another
//   control of the same window, never on switching windows;
// - a field entered from the keyboard, or as the window's first focus, has
//   its whole text selected, also when the exit handling just rewrote it; a
//   mouse click places the cursor instead.
// Exit handlers run under the general error handler.
class FieldFocus : public QObject {
public:
    explicit FieldFocus(QWidget *window);
    ~FieldFocus() override;

    void addField(QLineEdit *field, std::function<void()> exitHandler = {});

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void focusMoved(QWidget *from, QWidget *to);

    struct Field {
        QLineEdit *edit;
        std::function<void()> exitHandler;
    };
    QWidget *m_window;
    std::vector<Field> m_fields;
    bool m_focusedBefore = false;
    QPointer<QLineEdit> m_selectOnEntry;
};
