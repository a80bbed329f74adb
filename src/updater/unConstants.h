#pragma once

#include <QString>

// The updater's eighteen texts, in Russian or English.
struct UpdaterTexts {
    QString sExit;
    QString sCaption; // ends with a blank: the module name follows
    QString sCurVersion;
    QString sActVersion;
    QString sUpdate;
    QString sAbort;
    QString sNoRights;
    QString sDownloading;
    QString sDownloadStarted;
    QString sInstallAborted;
    QString sDownloadCompleted;
    QString sInstallStarted;
    QString sInstalling;
    QString sInstallCompleted;
    QString sDownloadErrorBox;
    QString sInstallError;
    QString sDownloadErrorLog;
    QString sNotInstalled;

    static UpdaterTexts russian();
    static UpdaterTexts english();
    // The Russian set for exactly "ru" (letter case counts), the English set otherwise.
    static UpdaterTexts forLanguage(const QString& language);
};
