/*
 * Prints the category tree as TAB-separated records, and supplies the escaping that keeps a
 * free-text field from breaking a record apart. The command refuses arguments before opening the
 * store and loads the whole tree before the first write, so a failed load reports an error without
 * leaving half a listing.
 */
#include "cli/CliSupport.h"
#include "cli/Commands.h"

#include "core/store/Category.h"
#include "core/store/Database.h"
#include "core/store/Schema.h"

using namespace cli;

// Works in one pass over the characters, so a backslash added here is not escaped again. A real
// TAB becomes backslash and t, while a typed backslash followed by t becomes two backslashes and
// t, which lets a reader tell them apart.
QString escapeListingField(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'\\': escaped += QStringLiteral("\\\\"); break;
        case u'\t': escaped += QStringLiteral("\\t"); break;
        case u'\r': escaped += QStringLiteral("\\r"); break;
        case u'\n': escaped += QStringLiteral("\\n"); break;
        default: escaped += c;
        }
    }
    return escaped;
}

// Lists the visible categories in the order the tree shows them:
// id, parent id, view code, name and import path, separated by TABs (see
// escapeListingField).
int runCategoriesCommand(CliContext &context)
{
    if (!context.args.isEmpty())
        return rejectArguments(context, QStringLiteral("categories"));
    Database database;
    StoreFailure failure;
    if (!OpenStore(database, failure))
        return failVerbatim(context, failure.text());
    CategoryTree tree;
    QString errorText;
    if (!LoadCategoryTree(database, tree, errorText))
        return failVerbatim(context, errorText);
    for (const Category &category : tree.categories) {
        context.out << category.id << '\t' << category.parentId() << '\t' << int(category.viewCode) << '\t'
                    << escapeListingField(category.name) << '\t' << escapeListingField(category.importPath)
                    << '\n';
    }
    return CliSuccess;
}
