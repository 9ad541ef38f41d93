#include "cli/CliSupport.h"
#include "cli/Commands.h"

#include "core/store/BulkEdit.h"
#include "core/store/Category.h"
#include "core/store/Database.h"
#include "core/store/Schema.h"
#include "core/store/StoreNotices.h"
#include "core/store/StoreRunLock.h"

#include <QCoreApplication>

using namespace cli;

// Changes the price, quantity, title or 商家编码 of a category's listings.
int runBulkEditCommand(CliContext &context)
{
    const QString command = QStringLiteral("bulk-edit");
    int categoryId = 0;
    bool withSubcategories = false;
    BulkEditTarget target;
    BulkChange change;
    QStringList args = context.args;
    while (!args.isEmpty()) {
        const QString arg = args.takeFirst();
        const bool hasValue = !args.isEmpty();
        QString problem;
        if (arg == QLatin1String("--category") && hasValue) {
            if (!parseCategoryId(args.takeFirst(), categoryId))
                return usage(context, command, QCoreApplication::translate("CliBulkEdit", "--category takes a category id"));
        } else if (arg == QLatin1String("--with-subcategories")) {
            withSubcategories = true;
        } else if (arg == QLatin1String("--checked")) {
            target.checkedOnly = true;
        } else if (arg == QLatin1String("--price") && hasValue) {
            if (!ParsePriceChange(args.takeFirst(), change.price, problem))
                return usage(context, command, problem);
        } else if (arg == QLatin1String("--quantity") && hasValue) {
            bool ok = false;
            change.quantity = args.takeFirst().toInt(&ok);
            if (!ok || change.quantity < 0)
                return usage(context, command, QCoreApplication::translate("CliBulkEdit", "--quantity takes a whole number of 0 or more"));
            change.setQuantity = true;
        } else if (arg == QLatin1String("--title-prefix") && hasValue) {
            change.titlePrefix = args.takeFirst();
        } else if (arg == QLatin1String("--title-suffix") && hasValue) {
            change.titleSuffix = args.takeFirst();
        } else if (arg == QLatin1String("--replace") && args.size() >= 2) {
            change.findText = args.takeFirst();
            change.replaceText = args.takeFirst();
            if (change.findText.isEmpty())
                return usage(context, command, QCoreApplication::translate("CliBulkEdit", "--replace needs a text to find"));
        } else if (arg == QLatin1String("--code-prefix") && hasValue) {
            change.codePrefix = args.takeFirst();
        } else {
            return usage(context, command, QCoreApplication::translate("CliBulkEdit", "unexpected argument %1").arg(arg));
        }
    }
    if (categoryId == 0)
        return usage(context, command, QCoreApplication::translate("CliBulkEdit", "--category is required"));
    if (change.isEmpty())
        return usage(context, command, QCoreApplication::translate("CliBulkEdit", "nothing to change: give --price, --quantity, --title-prefix, "
                                          "--title-suffix, --replace or --code-prefix"));

    Database database;
    StoreFailure failure;
    if (!OpenStore(database, failure))
        return fail(context, failure.text());
    const StoreRunLock lock(database);
    QString errorText;
    QString name;
    if (!lookUpCategoryName(database, categoryId, name, errorText))
        return fail(context, errorText.isEmpty() ? noSuchCategoryText(categoryId) : errorText);
    if (withSubcategories) {
        if (!GetSubtreeIds(database, categoryId, target.categoryIds, errorText))
            return fail(context, errorText);
    } else {
        target.categoryIds = {categoryId};
    }
    int changed = 0;
    if (!ApplyBulkEdit(database, target, change, changed, errorText))
        return fail(context, errorText);
    AnnounceChangedCategories(database, target.categoryIds);
    context.out << QCoreApplication::translate("CliBulkEdit", "已修改 %1 条宝贝").arg(changed) << '\n';
    return CliSuccess;
}
