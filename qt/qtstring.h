// The one conversion between Qt's strings and the core's, which keeps its texts as UTF-8
// in std::string. Every Qt side (the window, arvelctl, the registry's Qt SQL) converts here.
#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace arvel {

inline QString toQString(std::string_view utf8)
{
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

inline std::string toStdString(const QString& s)
{
    return s.toStdString();
}

} // namespace arvel
