#include "features/interlibrary_loans/data/ill_partner_list.h"

#include "features/interlibrary_loans/data/ill_repository.h"
#include "features/interlibrary_loans/domain/ill_page_rules.h"

namespace shelvora {

std::vector<IllItem> illActivePartners(IllRepository& repository) {
    std::vector<IllItem> active;
    IllListQuery query;
    query.pageSize = 100;
    long long seen = 0;
    for (query.page = 1;; ++query.page) {
        IllPage page = repository.list("partners", query);
        seen += static_cast<long long>(page.items.size());
        for (IllItem& item : page.items) {
            if (ill_page::isTrue(item.data().value("active", IllItem::Json()))) active.push_back(std::move(item));
        }
        if (page.items.empty() || seen >= page.total) break;
    }
    return active;
}

}  // namespace shelvora
