#pragma once

#include "ui_aboutdialog.h"

#include <QDialog>

// The About box: the version, how many times the open data file has been opened, and a
// picture that opens the product's video page in the browser. Application modal.
class AboutDialog final : public QDialog, public Ui::AboutDialog
{
    Q_OBJECT

public:
    // Reads the open count of the document of MainWindow::mainWindow, which must exist.
    explicit AboutDialog(QWidget* parent = nullptr);

public slots:
    // Opens the product's web site address followed by "youtube" through Prompter::openUrl
    // (so only an http or https address reaches the browser). The box stays open.
    void onYouTube();
};
