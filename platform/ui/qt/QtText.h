#pragma once
// Operator texts are UTF-8 byte strings in the models; the toolkit wants QString.

#include <QString>
#include <string>

inline QString Q(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
inline std::string S(const QString& s) { return s.toUtf8().toStdString(); }
