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
    StoreFailure failure;
    if (!OpenStore(dm, failure)) {
        context.err << failure.text() << '\n';
        return CliFailure;
    }
    CategoryTree tree;
    QString errorText;
    if (!LoadCategoryTree(dm, tree, errorText)) {
        context.err << errorText << '\n';
        return CliFailure;
    }
    for (const Category &c : tree.categories) {
        context.out << c.id << '\t' << c.parentId() << '\t' << int(c.viewCode) << '\t' << c.name << '\t'
                    << c.importPath << '\n';
    }
    return CliSuccess;
}
