#pragma once

// The series window's menus and tool bar: every action with its text and
// shortcut, where it stands, and which of them change the database (off
// while it is read-only). The undo and redo actions are those of the open
// document's stack. The window connects each action to what it does.

#include <QObject>

class QAction;
class QMainWindow;
class QMenu;
class QToolBar;
class QUndoStack;

class SeriesActions : public QObject {
    Q_OBJECT
public:
    explicit SeriesActions(QMainWindow *window);

    // Datei
    QAction *openDatabase;
    QMenu *recent;
    QAction *newSeries;
    QAction *importEggs;
    QAction *exportSeries;
    QAction *printReport;
    QAction *previewReport;
    QAction *reportPdf;
    QAction *compare;
    QAction *comparisonPdf;
    QAction *statisticsCsv;
    QAction *close;
    // Bearbeiten; each Delete acts where the focus is (a widget's shortcut)
    QAction *deleteEggs;
    QAction *deleteSeries;
    QAction *history;
    QAction *find;
    // Extras
    QAction *calculator;
    QAction *table;
    QAction *weigh;
    QAction *balance;
    QAction *flocks;
    QAction *settings;
    // Hilfe
    QAction *formula;
    QAction *about;

    // Undo and redo of this stack, where the last stack's stood.
    void useUndoStack(QUndoStack &stack);
    // Whether the actions that change the database are offered.
    void setEditable(bool editable);

protected:
    // A menu's shortcut goes before a text field's own use of the key
    // (Ctrl+E is "end of line" there), but for undo and redo while the
    // field has its own typing to undo.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QMainWindow *m_window;
    QMenu *m_editMenu;
    QToolBar *m_toolBar;
    QAction *m_undo = nullptr;
    QAction *m_redo = nullptr;
    QAction *m_undoPlace; // where the undo actions go in the menu and tool bar
    QAction *m_toolUndoPlace;
    QList<QAction *> m_changing;
};
