#pragma once
// Operator texts are UTF-8 byte strings in the models; the toolkit wants QString.

#include <QString>
#include <string>

inline QString Q(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
inline std::string S(const QString& s) { return s.toUtf8().toStdString(); }

// Text with CR LF (or lone CR) line ends, as the router and the models write them, with the
// line ends Qt's controls want.
inline QString QtLines(const std::string& s) {
    QString q = Q(s);
    q.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    q.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return q;
}
