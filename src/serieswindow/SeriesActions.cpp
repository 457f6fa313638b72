/*
 * Builds the series window's menus and tool bar and makes each action with its text and shortcut.
 * useUndoStack places the undo and redo actions of a document's stack at marked places in the Edit
 * menu and tool bar, and replaces them when another stack is used. setEditable switches the
 * actions in m_changing, those that change the database. An application-wide event filter lets the
 * window's shortcuts go before a text field's use of the same keys.
 */
#include "SeriesActions.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QToolBar>
#include <QUndoStack>

#include <tuple>

namespace {

// Every action is a child of the window, which is what the event filter's direct-children search
// relies on.
QAction *made(QObject *parent, const QString &text, const QKeySequence &keys = {})
{
    auto *action = new QAction(text, parent);
    action->setShortcut(keys);
    return action;
}

} // namespace

SeriesActions::SeriesActions(QMainWindow *window) : QObject(window), m_window(window)
{
    QMenu *file = window->menuBar()->addMenu(QStringLiteral("&Datei"));
    openDatabase = made(window, QStringLiteral("Datenbank ö&ffnen…"), QKeySequence::Open);
    file->addAction(openDatabase);
    recent = file->addMenu(QStringLiteral("&Zuletzt geöffnet"));
    file->addSeparator();
    newSeries = made(window, QStringLiteral("&Neue Messreihe"), QKeySequence::New);
    importEggs = made(window, QStringLiteral("&Importieren…"), QKeySequence(Qt::CTRL | Qt::Key_I));
    exportSeries = made(window, QStringLiteral("&Exportieren…"), QKeySequence(Qt::CTRL | Qt::Key_E));
    file->addActions({newSeries, importEggs, exportSeries});
    file->addSeparator();
    printReport = made(window, QStringLiteral("Bericht &drucken…"), QKeySequence::Print);
    previewReport = made(window, QStringLiteral("Druck&vorschau…"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V));
    reportPdf = made(window, QStringLiteral("Bericht als &PDF…"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P));
    compare = made(window, QStringLiteral("&Vergleich…"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    compare->setToolTip(QStringLiteral("Die in der Liste gewählten Messreihen vergleichen: Statistik und Box-Plots"));
    comparisonPdf = made(window, QStringLiteral("Vergleich als P&DF…"), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_C));
    statisticsCsv = made(window, QStringLiteral("S&tatistik exportieren…"));
    statisticsCsv->setToolTip(
        QStringLiteral("Die Statistik der in der Liste gewählten Messreihen als eine Tabelle speichern (CSV)"));
    file->addActions({printReport, previewReport, reportPdf, compare, comparisonPdf, statisticsCsv});
    file->addSeparator();
    close = made(window, QStringLiteral("&Schließen"));
    // Both on every desktop, not only where its theme binds them.
    close->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_W), QKeySequence(Qt::CTRL | Qt::Key_F4)});
    file->addAction(close);

    m_editMenu = window->menuBar()->addMenu(QStringLiteral("&Bearbeiten"));
    // The separator marks where useUndoStack puts undo and redo, before it, each time a stack is
    // used.
    m_undoPlace = m_editMenu->addSeparator();
    deleteEggs = made(window, QStringLiteral("Ei &löschen"), QKeySequence::Delete);
    // Both delete actions share Delete, so each must only fire from the widget it is added to; the
    // event filter also passes such actions by.
    deleteEggs->setShortcutContext(Qt::WidgetShortcut);
    deleteSeries = made(window, QStringLiteral("&Messreihe löschen"), QKeySequence::Delete);
    deleteSeries->setShortcutContext(Qt::WidgetShortcut);
    m_editMenu->addActions({deleteEggs, deleteSeries});
    m_editMenu->addSeparator();
    history = made(window, QStringLiteral("&Verlauf…"), QKeySequence(Qt::CTRL | Qt::Key_H));
    find = made(window, QStringLiteral("&Suchen"), QKeySequence::Find);
    m_editMenu->addActions({history, find});

    QMenu *extras = window->menuBar()->addMenu(QStringLiteral("E&xtras"));
    calculator = made(window, QStringLiteral("&Rechner"), QKeySequence(Qt::CTRL | Qt::Key_R));
    table = made(window, QStringLiteral("HU-&Tabelle"), QKeySequence(Qt::CTRL | Qt::Key_T));
    extras->addActions({calculator, table});
    extras->addSeparator();
    weigh = made(window, QStringLiteral("&Wiegen"), QKeySequence(Qt::Key_F2));
    balance = made(window, QStringLiteral("W&aage…"));
    extras->addActions({weigh, balance});
    extras->addSeparator();
    flocks = made(window, QStringLiteral("Verlauf der &Herde…"), QKeySequence(Qt::CTRL | Qt::Key_L));
    extras->addAction(flocks);
    extras->addSeparator();
    settings = made(window, QStringLiteral("&Einstellungen…"));
    extras->addAction(settings);

    QMenu *help = window->menuBar()->addMenu(QStringLiteral("&Hilfe"));
    formula = made(window, QStringLiteral("&Formel und Klassengrenzen"), QKeySequence::HelpContents);
    about = made(window, QStringLiteral("Ü&ber Haugh"));
    help->addActions({formula, about});

    m_toolBar = window->addToolBar(QStringLiteral("Werkzeuge"));
    m_toolBar->setObjectName(QStringLiteral("Werkzeuge"));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_toolBar->addActions({newSeries, importEggs, exportSeries});
    m_toolBar->addSeparator();
    // The tool bar's counterpart of m_undoPlace.
    m_toolUndoPlace = m_toolBar->addSeparator();
    m_toolBar->addActions({deleteEggs, history});
    m_toolBar->addSeparator();
    m_toolBar->addActions({printReport, reportPdf, compare});

    // Undo and redo join this list in useUndoStack.
    m_changing << weigh << newSeries << importEggs << deleteEggs << deleteSeries;
    // Installed on the application, so the filter sees events of every widget, and the window test
    // in eventFilter limits it to this window.
    qApp->installEventFilter(this);
}

bool SeriesActions::eventFilter(QObject *watched, QEvent *event)
{
    // Qt sends ShortcutOverride before deciding whether a key is a shortcut; a widget that accepts
    // it keeps the key.
    if (event->type() != QEvent::ShortcutOverride)
        return false;
    // Text fields only; a table and its cell editors keep their keys (F2
    // edits a cell there).
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget || widget->window() != m_window ||
        !(qobject_cast<QLineEdit *>(widget) || qobject_cast<QAbstractSpinBox *>(widget) ||
          qobject_cast<QPlainTextEdit *>(widget)))
        return false;
    for (const QWidget *above = widget->parentWidget(); above; above = above->parentWidget()) {
        if (qobject_cast<const QAbstractItemView *>(above))
            return false;
    }
    // The pressed key with its modifiers, for comparison with each action's shortcuts.
    const QKeySequence pressed(static_cast<QKeyEvent *>(event)->keyCombination());
    // Only the window's own actions are searched, those made here and by useUndoStack.
    for (QAction *action : m_window->findChildren<QAction *>(Qt::FindDirectChildrenOnly)) {
        // A widget shortcut such as Delete is left to the field, so Delete still deletes text
        // there.
        if (!action->isEnabled() || action->shortcutContext() == Qt::WidgetShortcut ||
            !action->shortcuts().contains(pressed))
            continue;
        if (const auto *edit = qobject_cast<QLineEdit *>(widget)) {
            // Ctrl+Z in a line edit with typing to undo undoes that typing; only when the field
            // has nothing left does it reach the document's stack.
            if ((action == m_undo && edit->isUndoAvailable()) || (action == m_redo && edit->isRedoAvailable()))
                return false;
        }
        return true; // not offered to the field: the shortcut runs
    }
    return false;
}

void SeriesActions::useUndoStack(QUndoStack &stack)
{
    // The old actions are taken out of m_changing before they are deleted, so the list holds no
    // deleted pointers; on the first call both are null and nothing happens.
    m_changing.removeAll(m_undo);
    m_changing.removeAll(m_redo);
    delete m_undo;
    delete m_redo;
    m_undo = stack.createUndoAction(m_window, QStringLiteral("Rückgängig"));
    m_redo = stack.createRedoAction(m_window, QStringLiteral("Wiederholen"));
    // "Rückgängig: Ei 12 erfassen", as the status line says it; connected
    // after the action's own text, so this one stands.
    for (const auto &[action, prefix, signal] :
         {std::tuple{m_undo, QStringLiteral("Rückgängig"), &QUndoStack::undoTextChanged},
          std::tuple{m_redo, QStringLiteral("Wiederholen"), &QUndoStack::redoTextChanged}}) {
        // The tool bar keeps its short text, so that its buttons stay where
        // they are; the step is in the menu and the tooltip.
        action->setIconText(prefix);
        const auto name = [action = action, prefix = prefix](const QString &step) {
            action->setText(step.isEmpty() ? prefix : prefix + QStringLiteral(": ") + step);
            action->setToolTip(action->text());
        };
        // With the action as context the connection ends when the action is deleted, as the next
        // call to useUndoStack does.
        connect(&stack, signal, action, name);
        // Sets the plain prefix at once, before the stack sends any text.
        name({});
    }
    m_undo->setShortcut(QKeySequence::Undo);
    // Two keys for redo, so that it works whichever of the two a user knows.
    m_redo->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    for (QAction *action : {m_undo, m_redo}) {
        // Inserted before the separators, so each stack's actions stand where the previous one's
        // did.
        m_editMenu->insertAction(m_undoPlace, action);
        m_toolBar->insertAction(m_toolUndoPlace, action);
        m_changing << action;
    }
}

void SeriesActions::setEditable(bool editable)
{
    for (QAction *action : std::as_const(m_changing)) {
        // Undo and redo are left out; their enabled state is set by the stack.
        if (action != m_undo && action != m_redo)
            action->setEnabled(editable);
    }
    // The stack's own actions follow what can be undone; a file that cannot
    // be written has nothing to undo.
    if (!editable) {
        m_undo->setVisible(false);
        m_redo->setVisible(false);
    }
}
