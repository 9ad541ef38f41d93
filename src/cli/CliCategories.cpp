#include "cli/CliSupport.h"
#include "cli/Commands.h"

#include "core/store/Category.h"
#include "core/store/Database.h"
#include "core/store/Schema.h"

using namespace cli;

// Lists the visible categories in the order the tree shows them:
// id, parent id, view code, name and import path, separated by TABs.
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
                    << category.name << '\t' << category.importPath << '\n';
    }
    return CliSuccess;
}
