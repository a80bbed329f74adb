#pragma once

#include <QObject>

// The data module of the bid loader: the two channels to the exchange, the server datasets and the
// components of the connect sequence. It is made first and lives until the program ends.
class Tdata_Mod : public QObject {
    Q_OBJECT
public:
    explicit Tdata_Mod(QObject* parent = nullptr);
};

extern Tdata_Mod* data_Mod;
