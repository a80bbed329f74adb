#pragma once

#include <QWidget>

// The search over all sessions. Made once at start-up, shown without modality, hidden when closed.
class TseekOverSess_Form : public QWidget {
    Q_OBJECT
public:
    explicit TseekOverSess_Form(QWidget* parent = nullptr);
};
