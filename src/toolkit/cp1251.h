#pragma once

#include <QByteArray>
#include <QString>

// Windows-1251 is the code page of every text the program reads or writes.
namespace lunoris {

QString fromCp1251(const QByteArray& bytes);
QByteArray toCp1251(const QString& text);

// Every lone CR and every lone LF becomes CR LF; CR LF stays as it is.
QByteArray normaliseLineEnds(const QByteArray& bytes);

}  // namespace lunoris
