#include "cli/Commands.h"

#include "store/Category.h"
#include "store/DataModule.h"
#include "store/Schema.h"

// Lists the visible categories in the order the tree shows them:
// id, parent id, view code, name and import path, separated by TABs.
int CliCategories(CliContext &context)
{
    if (!context.args.isEmpty()) {
        context.err << "ferrymark-cli: categories takes no arguments\n";
        return CliUsage;
    }
    TDm dm;
    QString errorText;
    if (!OpenStore(dm, errorText)) {
        context.err << errorText << '\n';
        return CliFailure;
    }
    try {
        for (const TCategory &c : LoadCategoryTree(dm)) {
            context.out << c.cID << '\t' << c.parentID() << '\t' << c.tID << '\t' << c.cName << '\t'
                        << c.cImPath << '\n';
        }
    } catch (const StoreError &e) {
        context.err << e.text() << '\n';
        return CliFailure;
    }
    return CliSuccess;
}
