/*
 * A window that borrows its data module, which must outlive it.
 */
#pragma once

#include <QMainWindow>

class TDm;

// The main window.
class TMainFrm : public QMainWindow
{
    Q_OBJECT
public:
    explicit TMainFrm(TDm &dm, QWidget *parent = nullptr);

private:
    TDm &m_dm;
};
