#include "cli/Commands.h"

#include "core/store/Category.h"
#include "core/store/Database.h"
#include "core/store/Schema.h"

// Lists the visible categories in the order the tree shows them:
// id, parent id, view code, name and import path, separated by TABs.
int CliCategories(CliContext &context)
{
    if (!context.args.isEmpty()) {
        context.err << "ferrymark-cli: categories takes no arguments\n";
        return CliUsage;
    }
    Database dm;
    QString errorText;
    if (!OpenStore(dm, errorText)) {
        context.err << errorText << '\n';
        return CliFailure;
    }
    try {
        for (const Category &c : LoadCategoryTree(dm)) {
            context.out << c.id << '\t' << c.parentId() << '\t' << c.viewCode << '\t' << c.name << '\t'
                        << c.importPath << '\n';
        }
    } catch (const StoreError &e) {
        context.err << e.text() << '\n';
        return CliFailure;
    }
    return CliSuccess;
}
