#include "search.h"

#include <QString>
#include <QStringList>

namespace arvel::sites {

struct SiteSearch::Folded {
    QStringList texts;
};

SiteSearch::SiteSearch(const std::vector<Site>& sites) : d_(std::make_unique<Folded>())
{
    d_->texts.reserve(static_cast<qsizetype>(sites.size()));
    for (const Site& s : sites) {
        // '\n' never stands in a typed text, so a match cannot run across two fields.
        const std::string all = s.moduleId + '\n' + s.name + '\n' + s.customer + '\n' + s.address + '\n' + s.phone;
        d_->texts.push_back(QString::fromStdString(all).toCaseFolded());
    }
}

SiteSearch::~SiteSearch() = default;

std::vector<int> SiteSearch::match(std::string_view text) const
{
    const QString needle = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).trimmed().toCaseFolded();
    std::vector<int> out;
    out.reserve(static_cast<size_t>(d_->texts.size()));
    for (qsizetype i = 0; i < d_->texts.size(); ++i)
        if (needle.isEmpty() || d_->texts[i].contains(needle))
            out.push_back(static_cast<int>(i));
    return out;
}

} // namespace arvel::sites
