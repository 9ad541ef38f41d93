/*
 * Prints listings as TAB-separated lines, either those matching a filter or those sharing a code
 * or title. Both commands parse their options, open the store, collect the complete result and
 * only then print, so a failed query leaves no partial output. They share one line format; the
 * duplicates command puts a group number in front of it.
 */
#include "cli/CliSupport.h"
#include "cli/Commands.h"

#include "core/store/Database.h"
#include "core/store/ListingSearch.h"
#include "core/store/Schema.h"

#include <QCoreApplication>

using namespace cli;

namespace {

// A null value gives an empty field, while a stored 0 still prints as 0, so a reader can tell an
// unset price from a free one.
QString numberField(const QVariant &value)
{
    return value.isNull() ? QString() : value.toString();
}

// id, category id, title, price, quantity, 商家编码: the texts escaped.
QString listingLine(const ListingHit &hit)
{
    // Writes six fields even when some are empty, so columns keep their positions. Only the title
    // and code are free text and need escaping.
    return QString::number(hit.listingId) + QLatin1Char('\t') + QString::number(hit.categoryId) + QLatin1Char('\t')
        + escapeListingField(hit.title) + QLatin1Char('\t') + numberField(hit.price) + QLatin1Char('\t')
        + numberField(hit.quantity) + QLatin1Char('\t') + escapeListingField(hit.code);
}

} // namespace

// Lists listings by their general rows, one per line (see listingLine):
// every visible category, or one category (with its sub-categories), all or
// only the ticked ones, all or those whose title or 商家编码 holds a text.
int runListingsCommand(CliContext &context)
{
    const QString command = QStringLiteral("listings");
    // 0 means no single category: the filter's category ids are then left as they are, and no
    // lookup is made.
    int categoryId = 0;
    bool withSubcategories = false;
    ListingFilter filter;
    QStringList args = context.args;
    while (!args.isEmpty()) {
        const QString arg = args.takeFirst();
        const bool hasValue = !args.isEmpty();
        if (arg == QLatin1String("--category") && hasValue) {
            if (!parseCategoryIdOrAll(args.takeFirst(), categoryId))
                return usage(context, command,
                             QCoreApplication::translate("CliListings", "--category takes a category id"));
        } else if (arg == QLatin1String("--with-subcategories")) {
            // Read only when a category is chosen; without one the option changes nothing.
            withSubcategories = true;
        } else if (arg == QLatin1String("--search") && hasValue) {
            filter.text = args.takeFirst();
        } else if (arg == QLatin1String("--checked")) {
            filter.checkedOnly = true;
        } else {
            return usage(context, command, QCoreApplication::translate("CliListings", "unexpected argument %1").arg(arg));
        }
    }
    Database database;
    StoreFailure failure;
    if (!OpenStore(database, failure))
        return fail(context, failure.text());
    QString errorText;
    // The name itself is not used. The lookup is there to report an unknown id as an error instead
    // of printing an empty listing.
    if (categoryId != 0) {
        QString name;
        if (!lookUpCategoryName(database, categoryId, name, errorText))
            return fail(context, errorText.isEmpty() ? noSuchCategoryText(categoryId) : errorText);
        if (!FilterCategoryIds(database, categoryId, withSubcategories, filter.categoryIds, errorText))
            return failVerbatim(context, errorText);
    }
    QList<ListingHit> hits;
    if (!FindListings(database, filter, hits, errorText))
        return failVerbatim(context, errorText);
    // as_const keeps the range loop from detaching, and so possibly copying, the implicitly shared
    // list.
    for (const ListingHit &hit : std::as_const(hits))
        context.out << listingLine(hit) << '\n';
    return CliSuccess;
}

// Lists the listings of the visible categories that share a 商家编码 (or,
// with --by title, a title): one line per listing, its group's number first.
int runDuplicatesCommand(CliContext &context)
{
    const QString command = QStringLiteral("duplicates");
    DuplicateKey key = DuplicateKey::Code;
    QStringList args = context.args;
    while (!args.isEmpty()) {
        const QString arg = args.takeFirst();
        // "--by" without a value fails this test and is reported as an unexpected argument; a
        // wrong value gets the message about code and title.
        if (arg == QLatin1String("--by") && !args.isEmpty()) {
            const QString value = args.takeFirst();
            if (value == QLatin1String("code"))
                key = DuplicateKey::Code;
            else if (value == QLatin1String("title"))
                key = DuplicateKey::Title;
            else
                return usage(context, command, QCoreApplication::translate("CliListings", "--by takes code or title"));
        } else {
            return usage(context, command, QCoreApplication::translate("CliListings", "unexpected argument %1").arg(arg));
        }
    }
    Database database;
    StoreFailure failure;
    if (!OpenStore(database, failure))
        return fail(context, failure.text());
    QList<DuplicateGroup> groups;
    QString errorText;
    if (!FindDuplicateGroups(database, key, groups, errorText))
        return failVerbatim(context, errorText);
    // The number is the group's position in this result, counted from 1, not a stored id. Groups
    // of 2 and 3 listings give lines starting 1, 1, 2, 2, 2.
    for (qsizetype g = 0; g < groups.size(); ++g) {
        for (const ListingHit &hit : groups.at(g).listings)
            context.out << (g + 1) << '\t' << listingLine(hit) << '\n';
    }
    return CliSuccess;
}
