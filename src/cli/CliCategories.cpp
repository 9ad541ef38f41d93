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
    QString errorText;
    if (!OpenStore(database, errorText))
        return failVerbatim(context, errorText);
    try {
        for (const Category &category : LoadCategoryTree(database)) {
            context.out << category.id << '\t' << category.parentId() << '\t' << category.viewCode << '\t'
                        << category.name << '\t' << category.importPath << '\n';
        }
    } catch (const StoreError &error) {
        return failVerbatim(context, error.text());
    }
    return CliSuccess;
}
