#pragma once

#include <QApplication>
#include <QTranslator>

// The application object. Before any window exists it loads the user's
// decimal separator, Qt's German translations and the font substitutes, and
// sets the program icon; it reloads the separator on every locale change.
class HaughApplication : public QApplication {
    Q_OBJECT
public:
    HaughApplication(int &argc, char **argv);

    // The caption of the error handler's message boxes, from the program file.
    static QString title();

protected:
    bool event(QEvent *event) override;

private:
    QTranslator m_qtTranslator;
};
