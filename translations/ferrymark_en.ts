<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>Application</name>
    <message>
        <source>选择“是”：将退出程序，同时可查看该错误的相关解决方法；</source>
        <translation>Choose &quot;Yes&quot; to quit the program and read how to solve this error;</translation>
    </message>
    <message>
        <source>选择“否”：将退出程序。</source>
        <translation>choose &quot;No&quot; to quit the program.</translation>
    </message>
    <message>
        <source>请尝试我们提供的解决方法处理一下，再重新打开软件，如果仍然无法运行，请联系我们协助解决！</source>
        <translation>Please try the solution we describe, then start the program again. If it still does not run, contact us for help.</translation>
    </message>
    <message>
        <source>创建主程序窗口失败，软件运行所需的数据库驱动安装错误，错误信息：</source>
        <translation>Could not create the main window: the database driver the program needs is not installed correctly. Error:</translation>
    </message>
    <message>
        <source>创建主程序窗口失败，错误信息：</source>
        <translation>Could not create the main window. Error:</translation>
    </message>
</context>
<context>
    <name>BulkEdit</name>
    <message>
        <source>价格规则“%1”无效。可写 =12.5、+5、-5 或 *110%，后面可加 ,round=.9 把价格提到以 .9 结尾</source>
        <translation>The price rule “%1” is not valid. Write =12.5, +5, -5 or *110%, optionally followed by ,round=.9 to raise the price to one ending in .9</translation>
    </message>
</context>
<context>
    <name>BulkEditDialog</name>
    <message>
        <source>批量修改</source>
        <translation>Bulk change</translation>
    </message>
    <message>
        <source>修改哪些宝贝</source>
        <translation>Which listings</translation>
    </message>
    <message>
        <source>例如 =12.5、+5、-5、*110%，可加 ,round=.9</source>
        <translation>e.g. =12.5, +5, -5, *110%, optionally ,round=.9</translation>
    </message>
    <message>
        <source>数量设为:</source>
        <translation>Set quantity to:</translation>
    </message>
    <message>
        <source>价格:</source>
        <translation>Price:</translation>
    </message>
    <message>
        <source>标题前缀:</source>
        <translation>Title prefix:</translation>
    </message>
    <message>
        <source>标题后缀:</source>
        <translation>Title suffix:</translation>
    </message>
    <message>
        <source>替换为:</source>
        <translation>Replace with:</translation>
    </message>
    <message>
        <source>标题查找:</source>
        <translation>Find in title:</translation>
    </message>
    <message>
        <source>商家编码前缀:</source>
        <translation>Merchant code prefix:</translation>
    </message>
    <message>
        <source>应用</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>预览（前 %1 条）</source>
        <translation>Preview (first %1)</translation>
    </message>
    <message>
        <source>勾选的宝贝（%1 条）</source>
        <translation>Ticked listings (%1)</translation>
    </message>
    <message>
        <source>选中的行（%1 条）</source>
        <translation>Selected rows (%1)</translation>
    </message>
    <message>
        <source>没有要修改的内容</source>
        <translation>Nothing to change</translation>
    </message>
    <message>
        <source>没有要修改的宝贝</source>
        <translation>No listings to change</translation>
    </message>
</context>
<context>
    <name>Category</name>
    <message>
        <source>全部分类</source>
        <translation>All categories</translation>
    </message>
</context>
<context>
    <name>CategoryNameDialog</name>
    <message>
        <source>添加分类</source>
        <translation>Add category</translation>
    </message>
    <message>
        <source>分类名称:</source>
        <translation>Category name:</translation>
    </message>
    <message>
        <source>导入路径:</source>
        <translation>Import path:</translation>
    </message>
    <message>
        <source>&amp;Q确定</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>&amp;C取消</source>
        <translation>&amp;Cancel</translation>
    </message>
    <message>
        <source>分类名称不能为空...</source>
        <translation>The category name must not be empty.</translation>
    </message>
</context>
<context>
    <name>CategoryTreeWidget</name>
    <message>
        <source>添加数据分类</source>
        <translation>Add category</translation>
    </message>
    <message>
        <source>添加数据分类失败，原因：</source>
        <translation>Adding the category failed. Reason: </translation>
    </message>
    <message>
        <source>很抱歉，只能添加两层子分类！</source>
        <translation>Sorry, categories can only be nested two levels deep.</translation>
    </message>
    <message>
        <source>添加子分类</source>
        <translation>Add sub-category</translation>
    </message>
    <message>
        <source>添加子分类失败，原因：</source>
        <translation>Adding the sub-category failed. Reason: </translation>
    </message>
    <message>
        <source>修改数据分类</source>
        <translation>Edit category</translation>
    </message>
    <message>
        <source>修改数据分类失败，原因：</source>
        <translation>Editing the category failed. Reason: </translation>
    </message>
    <message>
        <source>复制数据分类失败，原因：</source>
        <translation>Copying the category failed. Reason: </translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Notice</translation>
    </message>
    <message>
        <source>是否删除选中的数据分类？</source>
        <translation>Delete the selected category?</translation>
    </message>
    <message>
        <source>是否清中选中的分类的所有数据？</source>
        <translation>Remove all listings of the selected category?</translation>
    </message>
</context>
<context>
    <name>Cli</name>
    <message>
        <source>Create the data folder&apos;s database when missing and add any missing table.</source>
        <translation>Create the data folder&apos;s database when missing and add any missing table.</translation>
    </message>
    <message>
        <source>Export one category (0 or none: all) into one file, with pictures and descriptions.</source>
        <translation>Export one category (0 or none: all) into one file, with pictures and descriptions.</translation>
    </message>
    <message>
        <source>Export categories with their sub-categories into a folder tree, one file per category.</source>
        <translation>Export categories with their sub-categories into a folder tree, one file per category.</translation>
    </message>
    <message>
        <source>Import one assistant CSV file into a new category named after it (or into category ID).</source>
        <translation>Import one assistant CSV file into a new category named after it (or into category ID).</translation>
    </message>
    <message>
        <source>Import every CSV file of a folder tree, sub-folders as sub-categories.</source>
        <translation>Import every CSV file of a folder tree, sub-folders as sub-categories.</translation>
    </message>
    <message>
        <source>Exit status: 0 success, 1 failure (the reason on stderr), 2 usage error.
</source>
        <translation>Exit status: 0 success, 1 failure (the reason on stderr), 2 usage error.
</translation>
    </message>
    <message>
        <source>unknown option %1</source>
        <translation>unknown option %1</translation>
    </message>
    <message>
        <source>Try &apos;ferrymark-cli --help&apos;.</source>
        <translation>Try &apos;ferrymark-cli --help&apos;.</translation>
    </message>
    <message>
        <source>unknown command %1</source>
        <translation>unknown command %1</translation>
    </message>
    <message>
        <source>Usage: ferrymark-cli [--data-dir DIR] [--database URL] [--verbose]
</source>
        <translation>Usage: ferrymark-cli [--data-dir DIR] [--database URL] [--verbose]
</translation>
    </message>
    <message>
        <source>Usage: ferrymark-cli [--data-dir DIR] [--database URL] [--verbose] COMMAND [ARGS...]
       ferrymark-cli COMMAND --help

Imports and exports seller-tool listing files with the Ferrymark store.

Options:
  --data-dir DIR  use DIR as the data folder (DB2.MDB, images/, desc/, settings/)
                  instead of $FERRYMARK_HOME, a portable program folder or
                  ~/.local/share/ferrymark
  --database URL  use the store URL names instead of the data folder&apos;s DB2.MDB:
                  postgresql://user@host[:port]/dbname (the password comes from
                  PGPASSWORD, ~/.pgpass or PGSERVICE), or a connection string;
                  without it $FERRYMARK_DATABASE, unless --data-dir is given
  --verbose       also print warnings and errors of the log on stderr
                  (the log: ~/.local/state/ferrymark/ferrymark.log)
  -h, --help      show this help
  --version       show the version

Commands:
</source>
        <translation>Usage: ferrymark-cli [--data-dir DIR] [--database URL] [--verbose] COMMAND [ARGS...]
       ferrymark-cli COMMAND --help

Imports and exports seller-tool listing files with the Ferrymark store.

Options:
  --data-dir DIR  use DIR as the data folder (DB2.MDB, images/, desc/, settings/)
                  instead of $FERRYMARK_HOME, a portable program folder or
                  ~/.local/share/ferrymark
  --database URL  use the store URL names instead of the data folder&apos;s DB2.MDB:
                  postgresql://user@host[:port]/dbname (the password comes from
                  PGPASSWORD, ~/.pgpass or PGSERVICE), or a connection string;
                  without it $FERRYMARK_DATABASE, unless --data-dir is given
  --verbose       also print warnings and errors of the log on stderr
                  (the log: ~/.local/state/ferrymark/ferrymark.log)
  -h, --help      show this help
  --version       show the version

Commands:
</translation>
    </message>
    <message>
        <source>List the visible categories in tree order: id, parent id, view code, name, import path (TAB-separated;
        backslash, TAB, CR and LF in names and paths written as \\, \t, \r, \n).</source>
        <translation>List the visible categories in tree order: id, parent id, view code, name, import path (TAB-separated;
        backslash, TAB, CR and LF in names and paths written as \\, \t, \r, \n).</translation>
    </message>
    <message>
        <source>List listings: id, category id, title, price, quantity, merchant code (TAB-separated,
        texts escaped as in categories); every visible category without --category, only
        ticked ones with --checked, TEXT found in the title or merchant code (letter case ignored).</source>
        <translation>List listings: id, category id, title, price, quantity, merchant code (TAB-separated,
        texts escaped as in categories); every visible category without --category, only
        ticked ones with --checked, TEXT found in the title or merchant code (letter case ignored).</translation>
    </message>
    <message>
        <source>List listings of the visible categories that share a merchant code (or a title), one per
        line: the group&apos;s number, then the fields of listings; groups in the order of the value.</source>
        <translation>List listings of the visible categories that share a merchant code (or a title), one per
        line: the group&apos;s number, then the fields of listings; groups in the order of the value.</translation>
    </message>
    <message>
        <source>Change the price, quantity, title or merchant code of a category&apos;s listings in every layout;
        SPEC is =12.5, +5, -5 or *110%, optionally followed by ,round=.9 (raise the price to
        the nearest one ending in .9). Prints the number of listings changed.</source>
        <translation>Change the price, quantity, title or merchant code of a category&apos;s listings in every layout;
        SPEC is =12.5, +5, -5 or *110%, optionally followed by ,round=.9 (raise the price to
        the nearest one ending in .9). Prints the number of listings changed.</translation>
    </message>
    <message>
        <source>Copy the data folder&apos;s whole shop (categories, listings, job lists, pictures, descriptions)
        into an empty PostgreSQL database (--to), or such a database into an empty data folder
        (--from); prints the rows copied per table and checks them.</source>
        <translation>Copy the data folder&apos;s whole shop (categories, listings, job lists, pictures, descriptions)
        into an empty PostgreSQL database (--to), or such a database into an empty data folder
        (--from); prints the rows copied per table and checks them.</translation>
    </message>
</context>
<context>
    <name>CliBackup</name>
    <message>
        <source>数据已备份到：</source>
        <translation>Data backed up to:</translation>
    </message>
    <message>
        <source>数据已还原：</source>
        <translation>Data restored from:</translation>
    </message>
    <message>
        <source>还原前的数据已备份到：</source>
        <translation>The data from before the restore was saved to:</translation>
    </message>
    <message>
        <source>exactly one DIR expected</source>
        <translation>exactly one DIR expected</translation>
    </message>
</context>
<context>
    <name>CliBulkEdit</name>
    <message>
        <source>--category takes a category id</source>
        <translation>--category takes a category id</translation>
    </message>
    <message>
        <source>--quantity takes a whole number of 0 or more</source>
        <translation>--quantity takes a whole number of 0 or more</translation>
    </message>
    <message>
        <source>--replace needs a text to find</source>
        <translation>--replace needs a text to find</translation>
    </message>
    <message>
        <source>unexpected argument %1</source>
        <translation>unexpected argument %1</translation>
    </message>
    <message>
        <source>--category is required</source>
        <translation>--category is required</translation>
    </message>
    <message>
        <source>nothing to change: give --price, --quantity, --title-prefix, --title-suffix, --replace or --code-prefix</source>
        <translation>nothing to change: give --price, --quantity, --title-prefix, --title-suffix, --replace or --code-prefix</translation>
    </message>
    <message>
        <source>已修改 %1 条宝贝</source>
        <translation>%1 listings changed</translation>
    </message>
</context>
<context>
    <name>CliExport</name>
    <message>
        <source>导出失败，原因：%1</source>
        <translation>Export failed. Reason: %1</translation>
    </message>
    <message>
        <source>--format takes tb4, tb5, paipai or general</source>
        <translation>--format takes tb4, tb5, paipai or general</translation>
    </message>
    <message>
        <source>--category takes a category id</source>
        <translation>--category takes a category id</translation>
    </message>
    <message>
        <source>--picture-folder takes same or images</source>
        <translation>--picture-folder takes same or images</translation>
    </message>
    <message>
        <source>--if-exists takes overwrite, merge or cancel</source>
        <translation>--if-exists takes overwrite, merge or cancel</translation>
    </message>
    <message>
        <source>unexpected argument %1</source>
        <translation>unexpected argument %1</translation>
    </message>
    <message>
        <source>FILE is missing</source>
        <translation>FILE is missing</translation>
    </message>
    <message>
        <source>--format is missing</source>
        <translation>--format is missing</translation>
    </message>
    <message>
        <source>--if-exists takes overwrite, merge, ignore or cancel</source>
        <translation>--if-exists takes overwrite, merge, ignore or cancel</translation>
    </message>
    <message>
        <source>DIR is missing</source>
        <translation>DIR is missing</translation>
    </message>
    <message>
        <source>--category is missing</source>
        <translation>--category is missing</translation>
    </message>
    <message>
        <source>--picture-mode given needs --picture-dir</source>
        <translation>--picture-mode given needs --picture-dir</translation>
    </message>
</context>
<context>
    <name>CliImport</name>
    <message>
        <source>分类 %1：%2，%3 个文件，%4 条记录</source>
        <translation>Category %1: %2, %3 file(s), %4 listing(s)</translation>
    </message>
    <message>
        <source>--kind takes taobao or paipai</source>
        <translation>--kind takes taobao or paipai</translation>
    </message>
    <message>
        <source>--into takes a category id</source>
        <translation>--into takes a category id</translation>
    </message>
    <message>
        <source>unexpected argument %1</source>
        <translation>unexpected argument %1</translation>
    </message>
    <message>
        <source>no FILE given</source>
        <translation>no FILE given</translation>
    </message>
    <message>
        <source>--kind is required</source>
        <translation>--kind is required</translation>
    </message>
    <message>
        <source>--rename needs --into</source>
        <translation>--rename needs --into</translation>
    </message>
    <message>
        <source>--pictures and --no-pictures exclude each other</source>
        <translation>--pictures and --no-pictures exclude each other</translation>
    </message>
    <message>
        <source>提示：图片目录不存在，本次不导入图片：%1</source>
        <translation>Note: the picture folder does not exist, so no pictures are imported: %1</translation>
    </message>
    <message>
        <source>no DIR given</source>
        <translation>no DIR given</translation>
    </message>
    <message>
        <source>--picture-mode given needs --picture-dir</source>
        <translation>--picture-mode given needs --picture-dir</translation>
    </message>
    <message>
        <source>--picture-dir goes with --picture-mode given</source>
        <translation>--picture-dir goes with --picture-mode given</translation>
    </message>
    <message>
        <source>导入目录不存在：%1</source>
        <translation>The import folder does not exist: %1</translation>
    </message>
    <message>
        <source>查询导入文件失败，原因：%1</source>
        <translation>Finding the files to import failed. Reason: %1</translation>
    </message>
    <message>
        <source>，复制图片 %1 张，未找到图片 %2 张</source>
        <translation>, %1 picture(s) copied, %2 picture(s) not found</translation>
    </message>
</context>
<context>
    <name>CliListings</name>
    <message>
        <source>--category takes a category id</source>
        <translation>--category takes a category id</translation>
    </message>
    <message>
        <source>unexpected argument %1</source>
        <translation>unexpected argument %1</translation>
    </message>
    <message>
        <source>--by takes code or title</source>
        <translation>--by takes code or title</translation>
    </message>
</context>
<context>
    <name>CliMigrate</name>
    <message>
        <source>%1 个描述单元格指向数据文件夹以外的文件，这些文件已复制到 desc/，单元格已改为新路径。</source>
        <translation>%1 description cells named files outside the data folder; those files were copied into desc/ and the cells now name the copies.</translation>
    </message>
    <message>
        <source>%1 个描述单元格指向不存在的文件，已原样保留：</source>
        <translation>%1 description cells name files that do not exist; they were kept as they are:</translation>
    </message>
    <message>
        <source>expected --to URL or --from URL</source>
        <translation>expected --to URL or --from URL</translation>
    </message>
    <message>
        <source>URL must be postgresql://user@host[:port]/dbname</source>
        <translation>URL must be postgresql://user@host[:port]/dbname</translation>
    </message>
    <message>
        <source>数据文件夹中没有数据库：%1</source>
        <translation>The data folder holds no database: %1</translation>
    </message>
    <message>
        <source>数据已迁移到：</source>
        <translation>The data was migrated to: </translation>
    </message>
    <message>
        <source>数据已迁移到数据文件夹：</source>
        <translation>The data was migrated into the data folder: </translation>
    </message>
</context>
<context>
    <name>CliSupport</name>
    <message>
        <source>Try &apos;ferrymark-cli --help&apos;.</source>
        <translation>Try &apos;ferrymark-cli --help&apos;.</translation>
    </message>
    <message>
        <source>%1 takes no arguments</source>
        <translation>%1 takes no arguments</translation>
    </message>
    <message>
        <source>--range takes all, main or sub</source>
        <translation>--range takes all, main or sub</translation>
    </message>
    <message>
        <source>--picture-mode takes same, images or given</source>
        <translation>--picture-mode takes same, images or given</translation>
    </message>
    <message>
        <source>没有编号为 %1 的分类。</source>
        <translation>There is no category with id %1.</translation>
    </message>
</context>
<context>
    <name>ConnectionDialog</name>
    <message>
        <source>将参数写入配置文件失败，请重试，仍有问题请联系软件开发商！</source>
        <translation>Could not write the settings to the settings file. Please try again; if the problem persists, contact the developers.</translation>
    </message>
    <message>
        <source>数据库配置</source>
        <translation>Database settings</translation>
    </message>
    <message>
        <source>请选择数据库连接源</source>
        <translation>Choose the database connection source</translation>
    </message>
    <message>
        <source>使用数据链接文件</source>
        <translation>Use a data link file</translation>
    </message>
    <message>
        <source>选择数据链接文件 (*.udl)</source>
        <translation>Choose a data link file (*.udl)</translation>
    </message>
    <message>
        <source>使用连接字符串</source>
        <translation>Use a connection string</translation>
    </message>
    <message>
        <source>选择数据库文件，生成连接字符串</source>
        <translation>Choose a database file to build the connection string</translation>
    </message>
    <message>
        <source>&amp;S保存配置</source>
        <translation>&amp;Save settings</translation>
    </message>
    <message>
        <source>&amp;O连接</source>
        <translation>C&amp;onnect</translation>
    </message>
    <message>
        <source>&amp;C取消</source>
        <translation>&amp;Cancel</translation>
    </message>
    <message>
        <source>初始化参数失败，请重试，仍有问题请联系软件开发商！</source>
        <translation>Could not load the settings. Please try again; if the problem persists, contact the developers.</translation>
    </message>
    <message>
        <source>选择数据链接文件</source>
        <translation>Choose a data link file</translation>
    </message>
    <message>
        <source>数据链接文件 (*.udl)</source>
        <translation>Data link files (*.udl)</translation>
    </message>
    <message>
        <source>选择数据库文件</source>
        <translation>Choose a database file</translation>
    </message>
    <message>
        <source>数据库文件 (*.mdb *.db *.sqlite);;所有文件 (*)</source>
        <translation>Database files (*.mdb *.db *.sqlite);;All files (*)</translation>
    </message>
    <message>
        <source>保存配置成功！</source>
        <translation>Settings saved.</translation>
    </message>
    <message>
        <source>重新连接将会刷新主界面数据，是否继续？</source>
        <translation>Reconnecting reloads the data of the main window. Continue?</translation>
    </message>
    <message>
        <source>数据库连接成功，界面数据将重新打开！</source>
        <translation>Connected to the database. The data of the main window will be reloaded.</translation>
    </message>
    <message>
        <source>数据库连接成功，欢迎使用！</source>
        <translation>Connected to the database. Welcome!</translation>
    </message>
    <message>
        <source>数据库连接失败，原因: %1<byte value="xd"/>
请重新配置！</source>
        <translation>Could not connect to the database. Reason: %1<byte value="xd"/>
Please change the settings.</translation>
    </message>
    <message>
        <source>当前数据库：</source>
        <translation>Current database:</translation>
    </message>
    <message>
        <source>（未打开）</source>
        <translation>(not open)</translation>
    </message>
    <message>
        <source>数据库连接失败，原因: %1<byte value="xd"/>
当前数据库保持不变：%2<byte value="xd"/>
请重新配置！</source>
        <translation>Could not connect to the database. Reason: %1<byte value="xd"/>
The current database stays in use: %2<byte value="xd"/>
Please change the settings.</translation>
    </message>
    <message>
        <source>PostgreSQL 密码（只用于这次连接，不保存；可留空而用 ~/.pgpass）</source>
        <translation>PostgreSQL password (used for this connection only, never saved; leave empty to use ~/.pgpass)</translation>
    </message>
    <message>
        <source>Provider=...;Data Source=数据库文件  或  postgresql://用户@主机[:端口]/数据库名</source>
        <translation>Provider=...;Data Source=database file  or  postgresql://user@host[:port]/dbname</translation>
    </message>
</context>
<context>
    <name>ConnectionString</name>
    <message>
        <source>不是 PostgreSQL 连接地址：</source>
        <translation>Not a PostgreSQL connection URL: </translation>
    </message>
    <message>
        <source>PostgreSQL 连接地址有误：</source>
        <translation>The PostgreSQL connection URL is wrong: </translation>
    </message>
    <message>
        <source>连接地址里不能写密码（它会被保存）：请用 PGPASSWORD、~/.pgpass 或对话框里的密码栏。</source>
        <translation>The connection URL must not hold a password (it would be saved): use PGPASSWORD, ~/.pgpass or the dialog&apos;s password field.</translation>
    </message>
    <message>
        <source>PostgreSQL 连接地址要写成 postgresql://用户@主机[:端口]/数据库名</source>
        <translation>Write the PostgreSQL connection URL as postgresql://user@host[:port]/dbname</translation>
    </message>
</context>
<context>
    <name>CsvBodyReader</name>
    <message>
        <source>在对应所需名称或序数的集合中，未找到项目。</source>
        <translation>Item cannot be found in the collection corresponding to the requested name or ordinal.</translation>
    </message>
    <message>
        <source>当前/总数：%1/%2</source>
        <translation>Current/total: %1/%2</translation>
    </message>
    <message>
        <source>第%1条记录的引号没有结束，已读到文件末尾。</source>
        <translation>Record %1 has a quote that is never closed; it was read to the end of the file.</translation>
    </message>
    <message>
        <source>单元格内容超过32MB，无法导入。</source>
        <translation>A cell holds more than 32 MB and cannot be imported.</translation>
    </message>
    <message>
        <source>这条记录的内容超过48MB，无法导入。</source>
        <translation>This record holds more than 48 MB and cannot be imported.</translation>
    </message>
</context>
<context>
    <name>CsvImport</name>
    <message>
        <source>当前CSV文件【%1】<byte value="xd"/>
错误信息：%2</source>
        <translation>CSV file [%1]<byte value="xd"/>
Error: %2</translation>
    </message>
    <message>
        <source>“4.X系列的淘宝助理”</source>
        <translation>&quot;Taobao Assistant 4.x&quot;</translation>
    </message>
    <message>
        <source>“5.X系列的淘宝助理”</source>
        <translation>&quot;Taobao Assistant 5.x&quot;</translation>
    </message>
    <message>
        <source>“最新版本的拍拍助理”</source>
        <translation>&quot;the latest Paipai Assistant&quot;</translation>
    </message>
    <message>
        <source>当前CSV文件：%1<byte value="xd"/>
软件无法识别，可能不是标准格式。<byte value="xd"/>
<byte value="xd"/>
请先导入%2转换为标准格式再使用本软件进行转换！</source>
        <translation>CSV file: %1<byte value="xd"/>
The program cannot read it; it may not be in the standard format.<byte value="xd"/>
<byte value="xd"/>
Please first import it into %2 to convert it to the standard format, then convert it with this program.</translation>
    </message>
    <message>
        <source>当前CSV文件【%1】<byte value="xd"/>
不是淘宝助理格式，无法导入。<byte value="xd"/>
<byte value="xd"/>
请偿试使用拍拍助理格式导入！</source>
        <translation>CSV file [%1]<byte value="xd"/>
is not in Taobao Assistant format and cannot be imported.<byte value="xd"/>
<byte value="xd"/>
Please try importing it as a Paipai Assistant file.</translation>
    </message>
    <message>
        <source>当前CSV文件【%1】<byte value="xd"/>
不是拍拍助理格式，无法导入。<byte value="xd"/>
<byte value="xd"/>
请偿试使用淘宝助理格式导入！</source>
        <translation>CSV file [%1]<byte value="xd"/>
is not in Paipai Assistant format and cannot be imported.<byte value="xd"/>
<byte value="xd"/>
Please try importing it as a Taobao Assistant file.</translation>
    </message>
    <message>
        <source>当前CSV文件【%1】<byte value="xd"/>
出错行号：%2<byte value="xd"/>
错误信息：%3</source>
        <translation>CSV file [%1]<byte value="xd"/>
Record: %2<byte value="xd"/>
Error: %3</translation>
    </message>
    <message>
        <source>暂不支持导入有啊助理格式的文件！</source>
        <translation>Importing Youa Assistant files is not supported yet.</translation>
    </message>
</context>
<context>
    <name>CsvWriter</name>
    <message>
        <source>没有数据可以导出，请重新选择！</source>
        <translation>There are no listings to export. Please choose again.</translation>
    </message>
    <message>
        <source>创建目录失败</source>
        <translation>Could not create the folder</translation>
    </message>
    <message>
        <source>打开写入文件失败！</source>
        <translation>Could not open the file for writing.</translation>
    </message>
    <message>
        <source>写入文件失败！</source>
        <translation>Writing the file failed.</translation>
    </message>
    <message>
        <source>写入文件大小不符！</source>
        <translation>The size written to the file does not match.</translation>
    </message>
    <message>
        <source>当前/总数：%1/%2</source>
        <translation>Current/total: %1/%2</translation>
    </message>
    <message>
        <source>导出已取消，原有文件保持不变。</source>
        <translation>Export cancelled; the existing file is unchanged.</translation>
    </message>
</context>
<context>
    <name>DataFolder</name>
    <message>
        <source>无法创建数据文件夹：%1</source>
        <translation>Cannot create the data folder: %1</translation>
    </message>
</context>
<context>
    <name>DataFolderLock</name>
    <message>
        <source>另一个操作正在使用数据文件夹，等待中…</source>
        <translation>Another operation is using the data folder; waiting…</translation>
    </message>
</context>
<context>
    <name>DescriptionEditCommand</name>
    <message>
        <source>编辑宝贝描述</source>
        <translation>Edit listing description</translation>
    </message>
    <message>
        <source>该宝贝没有通用格式的数据，无法保存描述。</source>
        <translation>This listing has no general-format row, so its description cannot be saved.</translation>
    </message>
</context>
<context>
    <name>DescriptionPreview</name>
    <message>
        <source>宝贝描述</source>
        <translation>Description</translation>
    </message>
    <message>
        <source>保存描述</source>
        <translation>Save description</translation>
    </message>
    <message>
        <source>保存描述 (Ctrl+Enter)</source>
        <translation>Save description (Ctrl+Enter)</translation>
    </message>
    <message>
        <source>预览</source>
        <translation>Preview</translation>
    </message>
    <message>
        <source>HTML源码</source>
        <translation>HTML source</translation>
    </message>
</context>
<context>
    <name>ExistingFileDialog</name>
    <message>
        <source>导出数据选项</source>
        <translation>Export options</translation>
    </message>
    <message>
        <source>覆盖(&amp;F)</source>
        <translation>Overwrite (&amp;F)</translation>
    </message>
    <message>
        <source>全部覆盖(&amp;G)</source>
        <translation>Overwrite all (&amp;G)</translation>
    </message>
    <message>
        <source>合并(&amp;M)</source>
        <translation>&amp;Merge</translation>
    </message>
    <message>
        <source>全部合并(&amp;E)</source>
        <translation>M&amp;erge all</translation>
    </message>
    <message>
        <source>忽略(&amp;I)</source>
        <translation>&amp;Ignore</translation>
    </message>
    <message>
        <source>全部忽略(&amp;N)</source>
        <translation>Ignore all (&amp;N)</translation>
    </message>
    <message>
        <source>取消(&amp;C)</source>
        <translation>&amp;Cancel</translation>
    </message>
    <message>
        <source>将要导出的文件：<byte value="xd"/>
%1<byte value="xd"/>
<byte value="xd"/>
已经存在，导出时是否重写、合并还是忽略该文件？<byte value="xd"/>
<byte value="xd"/>
选择“全部”将对所有已存在的文件执行同样的操作。<byte value="xd"/>
<byte value="xd"/>
导出之前，建议将已存在的文件转移到其它位置或者重命名文件。</source>
        <translation>The file to be exported:<byte value="xd"/>
%1<byte value="xd"/>
<byte value="xd"/>
already exists. Overwrite it, merge into it, or ignore it?<byte value="xd"/>
<byte value="xd"/>
The &quot;all&quot; choices do the same for every file that already exists.<byte value="xd"/>
<byte value="xd"/>
Before exporting, consider moving or renaming the existing files.</translation>
    </message>
</context>
<context>
    <name>ExportCategoryList</name>
    <message>
        <source>需要导出的分类</source>
        <translation>Categories to export</translation>
    </message>
    <message>
        <source>添加到导出分类</source>
        <translation>Add to the categories to export</translation>
    </message>
    <message>
        <source>从导出分类中删除</source>
        <translation>Remove from the categories to export</translation>
    </message>
</context>
<context>
    <name>ExportDialog</name>
    <message>
        <source>淘宝助理4.X格式</source>
        <translation>Taobao Assistant 4.x format</translation>
    </message>
    <message>
        <source>淘宝助理5.X格式</source>
        <translation>Taobao Assistant 5.x format</translation>
    </message>
    <message>
        <source>拍拍助理格式</source>
        <translation>Paipai Assistant format</translation>
    </message>
    <message>
        <source>通用格式</source>
        <translation>General format</translation>
    </message>
    <message>
        <source>将商品描述单独保存到的HTML文件</source>
        <translation>Save descriptions as separate HTML files</translation>
    </message>
    <message>
        <source>导出数据选项</source>
        <translation>Export options</translation>
    </message>
    <message>
        <source>导出单个分类</source>
        <translation>Export one category</translation>
    </message>
    <message>
        <source>导出多个分类</source>
        <translation>Export several categories</translation>
    </message>
    <message>
        <source>&amp;E导出</source>
        <translation>&amp;Export</translation>
    </message>
    <message>
        <source>&amp;C取消</source>
        <translation>&amp;Cancel</translation>
    </message>
    <message>
        <source>当前分类的数据</source>
        <translation>All listings of the category</translation>
    </message>
    <message>
        <source>勾选的数据</source>
        <translation>Checked listings</translation>
    </message>
    <message>
        <source>导出图片</source>
        <translation>Export pictures</translation>
    </message>
    <message>
        <source>与CSV文件同名</source>
        <translation>Named like the CSV file</translation>
    </message>
    <message>
        <source>导出格式</source>
        <translation>Format</translation>
    </message>
    <message>
        <source>选择分类</source>
        <translation>Category</translation>
    </message>
    <message>
        <source>导出范围</source>
        <translation>Range</translation>
    </message>
    <message>
        <source>导出文件名</source>
        <translation>File name</translation>
    </message>
    <message>
        <source>导出分类</source>
        <translation>Categories</translation>
    </message>
    <message>
        <source>子分类选项</source>
        <translation>Sub-category options</translation>
    </message>
    <message>
        <source>图片选项</source>
        <translation>Picture options</translation>
    </message>
    <message>
        <source>&amp;Q查询导出文件</source>
        <translation>List export files (&amp;Q)</translation>
    </message>
    <message>
        <source>&amp;C清空</source>
        <translation>&amp;Clear</translation>
    </message>
    <message>
        <source>第一步：请选择导出格式</source>
        <translation>Step 1: choose the export format</translation>
    </message>
    <message>
        <source>第三步：请选择导出目录</source>
        <translation>Step 3: choose the export folder</translation>
    </message>
    <message>
        <source>第四步：</source>
        <translation>Step 4:</translation>
    </message>
    <message>
        <source>第二步：请选择需要导出的分类，可以选择多个分类一起导出到指定文件夹</source>
        <translation>Step 2: choose the categories to export; several categories can be exported into the folder at once</translation>
    </message>
    <message>
        <source>结过上面设置后，导出将根据下面表格的设置，可以修改导出信息</source>
        <translation>With the settings above, the export follows the table below; you can change any of its entries.</translation>
    </message>
    <message>
        <source>子目录名称格式:</source>
        <translation>Sub-folder name format:</translation>
    </message>
    <message>
        <source>子分类名称</source>
        <translation>sub-category name</translation>
    </message>
    <message>
        <source>选择导出范围</source>
        <translation>Categories to export</translation>
    </message>
    <message>
        <source>导出全部分类的数据（包含子分类）</source>
        <translation>All categories (including sub-categories)</translation>
    </message>
    <message>
        <source>只导出主分类的数据</source>
        <translation>Main categories only</translation>
    </message>
    <message>
        <source>只导出子分类的数据</source>
        <translation>Sub-categories only</translation>
    </message>
    <message>
        <source>说明：程序会将子分类导出到子目录，请指定子目录格式，避免与图片目录重复！</source>
        <translation>Note: sub-categories are exported into sub-folders. Give a sub-folder name format that cannot clash with the picture folders.</translation>
    </message>
    <message>
        <source>是否导出图片</source>
        <translation>Export pictures</translation>
    </message>
    <message>
        <source>图片路径设置</source>
        <translation>Picture folder</translation>
    </message>
    <message>
        <source>与CSV文件同目录同名</source>
        <translation>Beside the CSV file, named like it</translation>
    </message>
    <message>
        <source>与CSV文件同目录，名字为images</source>
        <translation>Beside the CSV file, named images</translation>
    </message>
    <message>
        <source>指定目录</source>
        <translation>This folder</translation>
    </message>
</context>
<context>
    <name>ExportFlows</name>
    <message>
        <source>请重试该功能，如果仍然出现该问题，请联系我们协助解决！</source>
        <translation>Please try again; if the problem persists, contact us for help.</translation>
    </message>
    <message>
        <source>当前文件已经存在，导出将重写或者合并该文件！<byte value="xd"/>
下载之前，建议将该文件转移到其它位置或者重命名该名件。<byte value="xd"/>
<byte value="xd"/>
选择“是”：将重写已有文件，该文件原有内容将丢失。<byte value="xd"/>
选择“否”：将合并已有文件，数据将会追加到该文件末尾。<byte value="xd"/>
选择“取消”：暂时退出不下载。</source>
        <translation>The file already exists; the export will overwrite it or merge into it.<byte value="xd"/>
Before exporting, consider moving or renaming the file.<byte value="xd"/>
<byte value="xd"/>
Choose &quot;Yes&quot; to overwrite the file; its contents will be lost.<byte value="xd"/>
Choose &quot;No&quot; to merge: the listings are appended to the end of the file.<byte value="xd"/>
Choose &quot;Cancel&quot; to stop without exporting.</translation>
    </message>
    <message>
        <source>导出失败，原因：%1<byte value="xd"/>
<byte value="xd"/>
是否继续导出？<byte value="xd"/>
<byte value="xd"/>
<byte value="xd"/>
%2</source>
        <translation>Export failed. Reason: %1<byte value="xd"/>
<byte value="xd"/>
Continue exporting?<byte value="xd"/>
<byte value="xd"/>
<byte value="xd"/>
%2</translation>
    </message>
    <message>
        <source>导出失败，原因：%1<byte value="xd"/>
<byte value="xd"/>
<byte value="xd"/>
%2</source>
        <translation>Export failed. Reason: %1<byte value="xd"/>
<byte value="xd"/>
<byte value="xd"/>
%2</translation>
    </message>
    <message>
        <source>导出成功，是否打开查看导出文件？</source>
        <translation>Export finished. Open the exported file?</translation>
    </message>
    <message>
        <source>正在导出文件(当前/总数：%1/%2):<byte value="xd"/>
%3</source>
        <translation>Exporting file (current/total: %1/%2):<byte value="xd"/>
%3</translation>
    </message>
    <message>
        <source>请先选择导出哪个分类...</source>
        <translation>Please choose the category to export first.</translation>
    </message>
    <message>
        <source>请先输入导出文件完整路径！</source>
        <translation>Please enter the full path of the export file first.</translation>
    </message>
    <message>
        <source>查询导出文件失败，原因：%1</source>
        <translation>Finding the files to export failed. Reason: %1</translation>
    </message>
    <message>
        <source>当前没有CSV文件可导出，请先按上面的步骤操作，点击“查询导出文件”之后，表格里面有记录才可以导出！</source>
        <translation>There are no CSV files to export. Follow the steps above and press &quot;List export files&quot;; the export can start once the table lists files.</translation>
    </message>
</context>
<context>
    <name>FileErrorText</name>
    <message>
        <source>磁盘空间不足</source>
        <translation>disk full</translation>
    </message>
    <message>
        <source>没有写入权限</source>
        <translation>no write permission</translation>
    </message>
    <message>
        <source>磁盘是只读的</source>
        <translation>the disk is read-only</translation>
    </message>
    <message>
        <source>路径是文件夹</source>
        <translation>the path is a folder</translation>
    </message>
    <message>
        <source>文件不存在</source>
        <translation>the file does not exist</translation>
    </message>
    <message>
        <source>路径中的某一级不是文件夹</source>
        <translation>a part of the path is not a folder</translation>
    </message>
    <message>
        <source>路径太长</source>
        <translation>the path is too long</translation>
    </message>
    <message>
        <source>磁盘读写错误</source>
        <translation>disk read/write error</translation>
    </message>
    <message>
        <source>文件正被其它程序使用</source>
        <translation>the file is in use by another program</translation>
    </message>
    <message>
        <source>未知错误</source>
        <translation>unknown error</translation>
    </message>
    <message>
        <source>文件：</source>
        <translation>File: </translation>
    </message>
    <message>
        <source>原因：</source>
        <translation>Reason: </translation>
    </message>
</context>
<context>
    <name>GroupByBox</name>
    <message>
        <source>拖动某个列标题到此处即可按该列分组</source>
        <translation>Drag a column header here to group by that column</translation>
    </message>
</context>
<context>
    <name>HelpWindow</name>
    <message>
        <source>后退</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>前进</source>
        <translation>Forward</translation>
    </message>
    <message>
        <source>目录</source>
        <translation>Contents</translation>
    </message>
    <message>
        <source>&lt;h2&gt;找不到帮助页面&lt;/h2&gt;&lt;p&gt;帮助页面 %1 不在帮助文件夹 %2 里。&lt;/p&gt;&lt;p&gt;帮助页面随程序安装在 share/ferrymark/help 文件夹；请重新安装 Ferrymark。&lt;/p&gt;</source>
        <translation>&lt;h2&gt;Help page not found&lt;/h2&gt;&lt;p&gt;The help page %1 is not in the help folder %2.&lt;/p&gt;&lt;p&gt;The help pages are installed with the program in the share/ferrymark/help folder; please reinstall Ferrymark.&lt;/p&gt;</translation>
    </message>
    <message>
        <source>帮助</source>
        <translation>Help</translation>
    </message>
</context>
<context>
    <name>ImportDialog</name>
    <message>
        <source>导入单个文件</source>
        <translation>Import one file</translation>
    </message>
    <message>
        <source>导入整个目录</source>
        <translation>Import a whole folder</translation>
    </message>
    <message>
        <source>&amp;I导入</source>
        <translation>&amp;Import</translation>
    </message>
    <message>
        <source>&amp;C取消</source>
        <translation>&amp;Cancel</translation>
    </message>
    <message>
        <source>导入图片</source>
        <translation>Import pictures</translation>
    </message>
    <message>
        <source>第二步：请选择数据导入到哪个分类</source>
        <translation>Step 2: choose the category to import into</translation>
    </message>
    <message>
        <source>自动生成新的分类</source>
        <translation>Create a new category</translation>
    </message>
    <message>
        <source>选择已有的分类</source>
        <translation>Use an existing category</translation>
    </message>
    <message>
        <source>使用新的分类名称覆盖已有分类的名称</source>
        <translation>Rename the existing category after the file</translation>
    </message>
    <message>
        <source>第一步：导入文件名</source>
        <translation>Step 1: file to import</translation>
    </message>
    <message>
        <source>第一步：选择导入目录</source>
        <translation>Step 1: choose the folder to import</translation>
    </message>
    <message>
        <source>子目录名称格式:</source>
        <translation>Sub-folder name format:</translation>
    </message>
    <message>
        <source>子分类名称</source>
        <translation>sub-category name</translation>
    </message>
    <message>
        <source>说明：程序会将子目录导入到子分类，请指定子目录名称格式！</source>
        <translation>Note: sub-folders are imported as sub-categories. Give the sub-folder name format.</translation>
    </message>
    <message>
        <source>选择导入范围</source>
        <translation>Files to import</translation>
    </message>
    <message>
        <source>导入所有目录的文件</source>
        <translation>Files of all folders</translation>
    </message>
    <message>
        <source>只导入主目录的文件</source>
        <translation>Files of the main folder only</translation>
    </message>
    <message>
        <source>只导入子目录的文件</source>
        <translation>Files of the sub-folders only</translation>
    </message>
    <message>
        <source>子目录选项</source>
        <translation>Sub-folder options</translation>
    </message>
    <message>
        <source>是否导入图片</source>
        <translation>Import pictures</translation>
    </message>
    <message>
        <source>图片路径设置</source>
        <translation>Picture folder</translation>
    </message>
    <message>
        <source>与CSV文件同目录同名</source>
        <translation>Beside the CSV file, named like it</translation>
    </message>
    <message>
        <source>与CSV文件同目录，名字为images</source>
        <translation>Beside the CSV file, named images</translation>
    </message>
    <message>
        <source>指定目录</source>
        <translation>This folder</translation>
    </message>
    <message>
        <source>图片选项</source>
        <translation>Picture options</translation>
    </message>
    <message>
        <source>第二步：选择导入分类</source>
        <translation>Step 2: choose the category</translation>
    </message>
    <message>
        <source>第三步：</source>
        <translation>Step 3:</translation>
    </message>
    <message>
        <source>&amp;Q查询导入文件</source>
        <translation>List import files (&amp;Q)</translation>
    </message>
    <message>
        <source>&amp;C清空</source>
        <translation>&amp;Clear</translation>
    </message>
    <message>
        <source>结过上面设置后，导入将根据下面表格的设置，可以修改导入信息</source>
        <translation>With the settings above, the import follows the table below; you can change any of its entries.</translation>
    </message>
    <message>
        <source>导入数据选项—&gt;请选择拍拍助理CSV文件(目录)导入</source>
        <translation>Import options -&gt; choose Paipai Assistant CSV files (or a folder) to import</translation>
    </message>
    <message>
        <source>导入数据选项—&gt;请选择淘宝助理CSV文件(目录)导入</source>
        <translation>Import options -&gt; choose Taobao Assistant CSV files (or a folder) to import</translation>
    </message>
    <message>
        <source>查询导入文件失败，原因：%1</source>
        <translation>Finding the files to import failed. Reason: %1</translation>
    </message>
    <message>
        <source>这些文件已导入过，再次导入会产生重复的宝贝，是否继续？</source>
        <translation>These files have been imported before; importing them again creates duplicate listings. Continue?</translation>
    </message>
</context>
<context>
    <name>ImportFlows</name>
    <message>
        <source>导入成功！</source>
        <translation>Import finished.</translation>
    </message>
    <message>
        <source>当前没有CSV文件可导入，请先按上面的步骤操作，点击“查询导入文件”之后，表格里面有记录才可以导入！</source>
        <translation>There are no CSV files to import. Follow the steps above and press &quot;List import files&quot;; the import can start once the table lists files.</translation>
    </message>
    <message>
        <source>请先选择已有的分类...</source>
        <translation>Please choose an existing category first.</translation>
    </message>
    <message>
        <source>导入失败，原因：%1<byte value="xd"/>
<byte value="xd"/>
<byte value="xd"/>
请重试该功能，如果仍然出现该问题，请联系我们协助解决！</source>
        <translation>Import failed. Reason: %1<byte value="xd"/>
<byte value="xd"/>
<byte value="xd"/>
Please try again; if the problem persists, contact us for help.</translation>
    </message>
    <message>
        <source>正在导入文件(当前/总数：%1/%2):%3</source>
        <translation>Importing file (current/total: %1/%2): %3</translation>
    </message>
    <message>
        <source>当前导入文件不存在，无法导入，请选择CSV数据文件再导入！</source>
        <translation>The file to import does not exist. Please choose a CSV file and import again.</translation>
    </message>
    <message>
        <source>当前导入不是CSV文件，无法导入，请选择CSV数据文件再导入！</source>
        <translation>The file to import is not a CSV file. Please choose a CSV file and import again.</translation>
    </message>
    <message>
        <source>当前导入图片目录不存在，请先选择正确的图片目录再导入数据！</source>
        <translation>The picture folder does not exist. Please choose the right picture folder and import again.</translation>
    </message>
    <message>
        <source>导入已取消。</source>
        <translation>Import cancelled.</translation>
    </message>
</context>
<context>
    <name>ImportReport</name>
    <message>
        <source>共导入%1条记录，复制图片%2张，未找到图片%3张</source>
        <translation>%1 listing(s) imported, %2 picture(s) copied, %3 picture(s) not found</translation>
    </message>
    <message>
        <source>提示：以下文件经符号链接指向CSV文件所在文件夹之外，未复制：</source>
        <translation>Note: these files lead through a symbolic link outside the CSV file&apos;s folder and were not copied: </translation>
    </message>
    <message>
        <source>提示：以下描述文件取自CSV文件所在文件夹之外：</source>
        <translation>Note: these description files were taken from outside the CSV file&apos;s folder: </translation>
    </message>
    <message>
        <source>提示：</source>
        <translation>Note: </translation>
    </message>
    <message>
        <source>提示：以下列未能识别，已忽略：</source>
        <translation>Note: these columns were not recognised and were ignored: </translation>
    </message>
</context>
<context>
    <name>ImportRun</name>
    <message>
        <source>没有可以撤销的导入。</source>
        <translation>There is no import to undo.</translation>
    </message>
    <message>
        <source>已撤销上次导入。</source>
        <translation>The last import was undone.</translation>
    </message>
</context>
<context>
    <name>ListingEdits</name>
    <message>
        <source>“%1”列不能修改</source>
        <translation>The column “%1” cannot be edited</translation>
    </message>
</context>
<context>
    <name>ListingGrid</name>
    <message>
        <source>按该列分组</source>
        <translation>Group by this column</translation>
    </message>
    <message>
        <source>取消分组</source>
        <translation>Remove grouping</translation>
    </message>
    <message>
        <source>取消排序</source>
        <translation>Remove sorting</translation>
    </message>
    <message>
        <source>合计:</source>
        <translation>Total:</translation>
    </message>
    <message>
        <source>已粘贴 %1 个单元格</source>
        <translation>Pasted %1 cells</translation>
    </message>
    <message>
        <source>，跳过 %1 个不能修改的单元格</source>
        <translation>, skipped %1 cells that cannot be edited</translation>
    </message>
</context>
<context>
    <name>ListingMoves</name>
    <message>
        <source>没有编号为 %1 的分类</source>
        <translation>There is no category with the id %1</translation>
    </message>
    <message>
        <source>无法复制描述文件：%1</source>
        <translation>Cannot copy the description file: %1</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>初始化参数失败，请重新打开 Ferrymark 试下，如果仍然出现该问题，请联系我们协助解决！</source>
        <translation>Could not load the settings. Please start Ferrymark again; if the problem persists, contact us for help.</translation>
    </message>
    <message>
        <source>添加(&amp;A)</source>
        <translation>&amp;Add</translation>
    </message>
    <message>
        <source>添加分类</source>
        <translation>Add category</translation>
    </message>
    <message>
        <source>修改(&amp;E)</source>
        <translation>&amp;Edit</translation>
    </message>
    <message>
        <source>修改分类</source>
        <translation>Edit category</translation>
    </message>
    <message>
        <source>复制(&amp;C)</source>
        <translation>&amp;Copy</translation>
    </message>
    <message>
        <source>复制分类</source>
        <translation>Copy category</translation>
    </message>
    <message>
        <source>删除(&amp;D)</source>
        <translation>&amp;Delete</translation>
    </message>
    <message>
        <source>删除分类</source>
        <translation>Delete category</translation>
    </message>
    <message>
        <source>添加子分类(&amp;Z)</source>
        <translation>Add sub-category (&amp;Z)</translation>
    </message>
    <message>
        <source>添加子分类</source>
        <translation>Add sub-category</translation>
    </message>
    <message>
        <source>清空数据(&amp;Q)</source>
        <translation>Remove listings (&amp;Q)</translation>
    </message>
    <message>
        <source>清空数据</source>
        <translation>Remove all listings of the category</translation>
    </message>
    <message>
        <source>导出数据(&amp;D)</source>
        <translation>Export listings (&amp;D)</translation>
    </message>
    <message>
        <source>导入淘宝CSV文件(&amp;B)</source>
        <translation>Import Taobao CSV file (&amp;B)</translation>
    </message>
    <message>
        <source>导入拍拍CSV文件(&amp;P)</source>
        <translation>Import &amp;Paipai CSV file</translation>
    </message>
    <message>
        <source>导入有啊CSV文件(&amp;Y)</source>
        <translation>Import &amp;Youa CSV file</translation>
    </message>
    <message>
        <source>全选(&amp;A)</source>
        <translation>Select &amp;all</translation>
    </message>
    <message>
        <source>勾选(&amp;O)</source>
        <translation>Check (&amp;O)</translation>
    </message>
    <message>
        <source>取消勾选(&amp;U)</source>
        <translation>&amp;Uncheck</translation>
    </message>
    <message>
        <source>反向勾选(&amp;U)</source>
        <translation>Invert check (&amp;U)</translation>
    </message>
    <message>
        <source>取消所有勾选(&amp;I)</source>
        <translation>Uncheck all (&amp;I)</translation>
    </message>
    <message>
        <source>&amp;R刷新数据</source>
        <translation>&amp;Refresh</translation>
    </message>
    <message>
        <source>浏览通用数据格式(&amp;U)</source>
        <translation>Browse general format (&amp;U)</translation>
    </message>
    <message>
        <source>浏览淘宝数据(&amp;L)</source>
        <translation>Browse Taobao listings (&amp;L)</translation>
    </message>
    <message>
        <source>浏览拍拍数据(&amp;R)</source>
        <translation>Browse Paipai listings (&amp;R)</translation>
    </message>
    <message>
        <source>数据库配置(&amp;S)</source>
        <translation>Database &amp;settings</translation>
    </message>
    <message>
        <source>&amp;M最小化</source>
        <translation>&amp;Minimize</translation>
    </message>
    <message>
        <source>&amp;X退出</source>
        <translation>E&amp;xit</translation>
    </message>
    <message>
        <source>退出(&amp;X)</source>
        <translation>E&amp;xit</translation>
    </message>
    <message>
        <source>使用帮助(&amp;H)</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>关于(&amp;A)...</source>
        <translation>&amp;About...</translation>
    </message>
    <message>
        <source>系统(&amp;S)</source>
        <translation>&amp;System</translation>
    </message>
    <message>
        <source>操作(&amp;O)</source>
        <translation>&amp;Operations</translation>
    </message>
    <message>
        <source>编辑(&amp;E)</source>
        <translation>&amp;Edit</translation>
    </message>
    <message>
        <source>视图(&amp;V)</source>
        <translation>&amp;View</translation>
    </message>
    <message>
        <source>浏览有啊数据(&amp;Y)</source>
        <translation>Browse Youa listings (&amp;Y)</translation>
    </message>
    <message>
        <source>帮助(&amp;H)</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>导入文件</source>
        <translation>Import file</translation>
    </message>
    <message>
        <source>淘宝助理</source>
        <translation>Taobao Assistant</translation>
    </message>
    <message>
        <source>拍拍助理</source>
        <translation>Paipai Assistant</translation>
    </message>
    <message>
        <source>有啊助理</source>
        <translation>Youa Assistant</translation>
    </message>
    <message>
        <source>&amp;D导出数据</source>
        <translation>Export (&amp;D)</translation>
    </message>
    <message>
        <source>&amp;D删除</source>
        <translation>Delete (&amp;D)</translation>
    </message>
    <message>
        <source>浏览数据</source>
        <translation>Browse</translation>
    </message>
    <message>
        <source>淘宝(&amp;L)</source>
        <translation>Taobao (&amp;L)</translation>
    </message>
    <message>
        <source>拍拍(&amp;R)</source>
        <translation>Paipai (&amp;R)</translation>
    </message>
    <message>
        <source>有啊(&amp;Y)</source>
        <translation>Youa (&amp;Y)</translation>
    </message>
    <message>
        <source>通用(&amp;U)</source>
        <translation>General (&amp;U)</translation>
    </message>
    <message>
        <source>快速查找：输入宝贝名称或商家编码</source>
        <translation>Quick find: type a listing title or merchant code</translation>
    </message>
    <message>
        <source>显示主界面</source>
        <translation>Show main window</translation>
    </message>
    <message>
        <source>提示！已经最小化到这里。</source>
        <translation>Notice: Ferrymark is minimized here.</translation>
    </message>
    <message>
        <source>您确定要删除选中的数据吗？</source>
        <translation>Delete the selected listings?</translation>
    </message>
    <message>
        <source>打开界面数据失败，原因：%1</source>
        <translation>Could not open the data of the window. Reason: %1</translation>
    </message>
    <message>
        <source>撤销上次导入</source>
        <translation>Undo last import</translation>
    </message>
    <message>
        <source>备份数据库</source>
        <translation>Back up database</translation>
    </message>
    <message>
        <source>还原数据库</source>
        <translation>Restore database</translation>
    </message>
    <message>
        <source>撤销上次导入会删除它添加的分类、宝贝、描述文件和图片，是否继续？</source>
        <translation>Undoing the last import deletes the categories, listings, description files and pictures it added. Continue?</translation>
    </message>
    <message>
        <source>备份数据库：请选择一个空文件夹</source>
        <translation>Back up database: choose an empty folder</translation>
    </message>
    <message>
        <source>数据已备份到：</source>
        <translation>Data backed up to:</translation>
    </message>
    <message>
        <source>还原数据库：请选择备份所在的文件夹</source>
        <translation>Restore database: choose the folder that holds the backup</translation>
    </message>
    <message>
        <source>还原会用备份替换现在的全部数据（现在的数据会先备份），是否继续？</source>
        <translation>Restoring replaces all current data with the backup (the current data is backed up first). Continue?</translation>
    </message>
    <message>
        <source>数据已还原。还原前的数据已备份到：</source>
        <translation>Data restored. The data from before the restore was saved to:</translation>
    </message>
    <message>
        <source>撤销(&amp;Z)</source>
        <translation>&amp;Undo</translation>
    </message>
    <message>
        <source>重做(&amp;Y)</source>
        <translation>&amp;Redo</translation>
    </message>
    <message>
        <source>删除 %1 条宝贝</source>
        <translation>Delete %1 listings</translation>
    </message>
    <message>
        <source>批量修改…</source>
        <translation>Bulk change…</translation>
    </message>
    <message>
        <source>显示缩略图(&amp;T)</source>
        <translation>Show &amp;thumbnails</translation>
    </message>
    <message>
        <source>宝贝描述已修改，是否保存？</source>
        <translation>The listing description has been changed. Save it?</translation>
    </message>
    <message>
        <source>修改“%1”</source>
        <translation>Edit “%1”</translation>
    </message>
    <message>
        <source>粘贴 %1 个单元格</source>
        <translation>Paste %1 cells</translation>
    </message>
    <message>
        <source>批量修改 %1 条宝贝</source>
        <translation>Bulk change of %1 listings</translation>
    </message>
    <message>
        <source>已修改 %1 条宝贝</source>
        <translation>%1 listings changed</translation>
    </message>
    <message>
        <source>删除选中的宝贝</source>
        <translation>Delete the selected listings</translation>
    </message>
    <message>
        <source>删除勾选</source>
        <translation>Delete ticked</translation>
    </message>
    <message>
        <source>移动到分类…</source>
        <translation>Move to category…</translation>
    </message>
    <message>
        <source>复制到分类…</source>
        <translation>Copy to category…</translation>
    </message>
    <message>
        <source>包含子分类</source>
        <translation>Include sub-categories</translation>
    </message>
    <message>
        <source>同时显示子分类中的宝贝</source>
        <translation>Also show the listings of the sub-categories</translation>
    </message>
    <message>
        <source>所有分类</source>
        <translation>All categories</translation>
    </message>
    <message>
        <source>在所有分类中查找（回车）</source>
        <translation>Search all categories (Enter)</translation>
    </message>
    <message>
        <source>查找重复</source>
        <translation>Find duplicates</translation>
    </message>
    <message>
        <source>没有勾选的宝贝。</source>
        <translation>No listing is ticked.</translation>
    </message>
    <message>
        <source>您确定要删除勾选的 %1 条宝贝吗？</source>
        <translation>Do you really want to delete the %1 ticked listings?</translation>
    </message>
    <message>
        <source>移动 %1 条宝贝到“%2”</source>
        <translation>Move %1 listings to “%2”</translation>
    </message>
    <message>
        <source>复制 %1 条宝贝到“%2”</source>
        <translation>Copy %1 listings to “%2”</translation>
    </message>
    <message>
        <source>压缩数据库</source>
        <translation>Compact the database</translation>
    </message>
    <message>
        <source>正在压缩数据库，请稍候…</source>
        <translation>Compacting the database, please wait…</translation>
    </message>
    <message>
        <source>正在保存勾选，请稍候…</source>
        <translation>Saving the ticks, please wait…</translation>
    </message>
</context>
<context>
    <name>Schema</name>
    <message>
        <source>创建数据表格失败，错误信息：</source>
        <translation>Could not create the database tables. Error:</translation>
    </message>
    <message>
        <source>创建数据库失败，错误信息：</source>
        <translation>Could not create the database. Error:</translation>
    </message>
    <message>
        <source>获取表格的数量跟实际的数量不一致</source>
        <translation>The number of tables found does not match the number expected</translation>
    </message>
    <message>
        <source>打开数据库失败，错误信息：</source>
        <translation>Could not open the database. Error:</translation>
    </message>
    <message>
        <source>数据文件夹是只读的：</source>
        <translation>The data folder is read-only:</translation>
    </message>
    <message>
        <source>请给这个文件夹写入权限，或者换一个可以写入的数据文件夹。</source>
        <translation>Give this folder write permission, or use a data folder you can write to.</translation>
    </message>
    <message>
        <source>数据库路径是文件夹：</source>
        <translation>The database path is a folder:</translation>
    </message>
    <message>
        <source>数据库文件是只读的：</source>
        <translation>The database file is read-only:</translation>
    </message>
    <message>
        <source>请去掉这个文件的只读属性（给它写入权限）后重新打开。</source>
        <translation>Remove the file&apos;s read-only attribute (give it write permission) and open it again.</translation>
    </message>
    <message>
        <source>数据库文件正被其它程序使用：</source>
        <translation>The database file is in use by another program:</translation>
    </message>
    <message>
        <source>请关闭使用它的程序后重试。</source>
        <translation>Close the program that uses it and try again.</translation>
    </message>
</context>
<context>
    <name>SearchResultsWindow</name>
    <message>
        <source>查找结果</source>
        <translation>Search results</translation>
    </message>
    <message>
        <source>查找重复</source>
        <translation>Find duplicates</translation>
    </message>
    <message>
        <source>商家编码相同</source>
        <translation>Same merchant code</translation>
    </message>
    <message>
        <source>宝贝名称相同</source>
        <translation>Same title</translation>
    </message>
    <message>
        <source>查找:</source>
        <translation>Find:</translation>
    </message>
    <message>
        <source>分类</source>
        <translation>Category</translation>
    </message>
    <message>
        <source>宝贝名称</source>
        <translation>Title</translation>
    </message>
    <message>
        <source>价格</source>
        <translation>Price</translation>
    </message>
    <message>
        <source>数量</source>
        <translation>Quantity</translation>
    </message>
    <message>
        <source>商家编码</source>
        <translation>Merchant code</translation>
    </message>
    <message>
        <source>查找结果：%1</source>
        <translation>Search results: %1</translation>
    </message>
    <message>
        <source>在所有分类中找到 %1 条宝贝，双击转到该宝贝。</source>
        <translation>Found %1 listings in all categories; double-click one to go to it.</translation>
    </message>
    <message>
        <source>%1（%2 条）</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>%1 组重复，共 %2 条宝贝，双击转到该宝贝。</source>
        <translation>%1 groups of duplicates, %2 listings; double-click one to go to it.</translation>
    </message>
</context>
<context>
    <name>StartupErrors</name>
    <message>
        <source>请重新打开 Ferrymark 试下，如果仍然出现该问题，请联系我们协助解决！</source>
        <translation>Please start Ferrymark again; if the problem persists, contact us for help.</translation>
    </message>
    <message>
        <source>Ferrymark 项目问题反馈：请在项目的问题跟踪页面提交问题，并附上以上错误信息。<byte value="xd"/>
Ferrymark issue tracker: please file an issue with the text above.</source>
        <translation>Ferrymark issue tracker: please file an issue with the text above.</translation>
    </message>
</context>
<context>
    <name>StoreBackup</name>
    <message>
        <source>无法创建文件夹</source>
        <translation>Cannot create the folder</translation>
    </message>
    <message>
        <source>无法复制文件</source>
        <translation>Cannot copy the file</translation>
    </message>
    <message>
        <source>备份文件夹里已有数据库，请选择一个空文件夹</source>
        <translation>The backup folder already holds a database; choose an empty folder</translation>
    </message>
    <message>
        <source>这个文件夹里没有数据库备份</source>
        <translation>This folder holds no database backup</translation>
    </message>
    <message>
        <source>还原前的数据已备份到：</source>
        <translation>The data from before the restore was saved to:</translation>
    </message>
    <message>
        <source>无法替换数据库</source>
        <translation>Cannot replace the database</translation>
    </message>
</context>
<context>
    <name>StoreCompaction</name>
    <message>
        <source>服务器数据库不需要压缩：服务器会自己回收删除后的空间（autovacuum）。</source>
        <translation>A server database needs no compacting: the server reclaims the space of deleted rows itself (autovacuum).</translation>
    </message>
    <message>
        <source>数据库已改为删除后自动交还空间的格式。</source>
        <translation>The database now uses the format that gives space back after deletions by itself.</translation>
    </message>
    <message>
        <source>数据库已压缩：%1 → %2</source>
        <translation>Database compacted: %1 → %2</translation>
    </message>
</context>
<context>
    <name>StoreMigration</name>
    <message>
        <source>正在迁移 %1（%2/%3）</source>
        <translation>Migrating %1 (%2/%3)</translation>
    </message>
    <message>
        <source>迁移已取消，目标中没有保留任何数据。</source>
        <translation>Migration cancelled; nothing was kept in the target.</translation>
    </message>
    <message>
        <source>%1 的行数不一致：源 %2，已复制 %3，目标 %4。</source>
        <translation>Row counts of %1 differ: source %2, copied %3, target %4.</translation>
    </message>
    <message>
        <source>目标数据库已有分类、商品、图片或描述，只能迁移到空的数据库。</source>
        <translation>The target database already holds categories, listings, pictures or descriptions; migration only goes into an empty database.</translation>
    </message>
    <message>
        <source>数据文件夹已有分类、商品、图片或描述，只能迁移到空的数据文件夹。</source>
        <translation>The data folder already holds categories, listings, pictures or descriptions; migration only goes into an empty data folder.</translation>
    </message>
    <message>
        <source>无法创建文件夹：%1</source>
        <translation>Cannot create the folder: %1</translation>
    </message>
    <message>
        <source>%1 中的名称不是文件名：%2</source>
        <translation>A name in %1 is not a file name: %2</translation>
    </message>
</context>
<context>
    <name>TextUtils</name>
    <message>
        <source>正在导入数据...</source>
        <translation>Importing...</translation>
    </message>
    <message>
        <source>正在导出数据...</source>
        <translation>Exporting...</translation>
    </message>
</context>
<context>
    <name>TransferProgressDialog</name>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>正在取消…</source>
        <translation>Cancelling…</translation>
    </message>
</context>
<context>
    <name>TransferTexts</name>
    <message>
        <source>初始化参数失败，请重新打开 Ferrymark 试下，如果仍然出现该问题，请联系我们协助解决！</source>
        <translation>Could not load the settings. Please start Ferrymark again; if the problem persists, contact us for help.</translation>
    </message>
    <message>
        <source>保存参数失败，请重新打开 Ferrymark 试下，如果仍然出现该问题，请联系我们协助解决！</source>
        <translation>Could not save the settings. Please start Ferrymark again; if the problem persists, contact us for help.</translation>
    </message>
    <message>
        <source>逗号分隔符文件 (*.csv);;All Files (*.*)</source>
        <translation>Comma-separated files (*.csv);;All Files (*.*)</translation>
    </message>
</context>
</TS>
