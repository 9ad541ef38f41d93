/*
 * Turns option texts into the values the commands work with, writes error replies to the context's
 * err stream and returns the matching exit code, and draws progress. The parsers report a bad
 * value by returning false without a message, except takeFolderWalkOption, which also fills in the
 * problem text. Progress sinks share one SIGINT handler and one flag through file-level state: the
 * first sink built installs the handler, and the last one destroyed puts the previous action back.
 * A transfer learns of Ctrl+C by polling isCancelled.
 */
#include "cli/CliSupport.h"

#include "core/import/ImportFlows.h"
#include "core/store/Category.h"
#include "core/store/Database.h"
#include "core/store/Listings.h"

#include <QCoreApplication>
#include <csignal>

#include <signal.h>

namespace cli {

namespace {

// How long a row counter keeps its line before drawing a newer label, in ms.
constexpr int RowCounterInterval = 200;

bool parseNumber(const QString &text, int &number)
{
    bool ok = false;
    number = text.toInt(&ok);
    return ok;
}

} // namespace

int usage(CliContext &context, const QString &command, const QString &problem)
{
    context.err << "ferrymark-cli: " << command << ": " << problem << '\n'
                << QCoreApplication::translate("CliSupport", "Try 'ferrymark-cli --help'.") << '\n';
    return CliUsage;
}

int rejectArguments(CliContext &context, const QString &command)
{
    context.err << "ferrymark-cli: " << QCoreApplication::translate("CliSupport", "%1 takes no arguments").arg(command)
                << '\n';
    return CliUsage;
}

QString forTerminal(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

int fail(CliContext &context, const QString &text)
{
    return failVerbatim(context, forTerminal(text));
}

int failVerbatim(CliContext &context, const QString &text)
{
    context.err << text << '\n';
    return CliFailure;
}

bool parseImportKind(const QString &text, DataKind &kind)
{
    if (text == QLatin1String("taobao"))
        kind = KindTaobao4;
    else if (text == QLatin1String("paipai"))
        kind = KindPaipai;
    else
        return false;
    return true;
}

bool parseCategoryId(const QString &text, int &id)
{
    // The sign is tested only after a successful conversion, but id is already overwritten by
    // then: "-3" returns false and leaves -3 in id, and a text that is no number leaves 0.
    return parseNumber(text, id) && id > 0;
}

bool parseCategoryIdOrAll(const QString &text, int &id)
{
    return parseNumber(text, id) && id >= 0;
}

bool parseJobRange(const QString &text, JobRange &range)
{
    if (text == QLatin1String("all"))
        range = JobRangeAll;
    else if (text == QLatin1String("main"))
        range = JobRangeMain;
    else if (text == QLatin1String("sub"))
        range = JobRangeSub;
    else
        return false;
    return true;
}

bool parsePictureFolder(const QString &text, PictureFolderMode &mode)
{
    if (text == QLatin1String("same"))
        mode = PictureFolderSameName;
    else if (text == QLatin1String("images"))
        mode = PictureFolderImages;
    else
        return false;
    return true;
}

bool parsePictureMode(const QString &text, PictureFolderMode &mode)
{
    if (text != QLatin1String("given"))
        return parsePictureFolder(text, mode);
    mode = PictureFolderGiven;
    return true;
}

bool parseExportFormat(const QString &text, ExportFormat &format)
{
    if (text == QLatin1String("tb4"))
        format = FormatTaobao4;
    else if (text == QLatin1String("tb5"))
        format = FormatTaobao5;
    else if (text == QLatin1String("paipai"))
        format = FormatPaipai;
    else if (text == QLatin1String("general"))
        format = FormatGeneral;
    else
        return false;
    return true;
}

bool takeFolderWalkOption(const QString &arg, QStringList &args, FolderWalkOptions &options, bool &taken,
                          QString &problem)
{
    taken = false;
    // An option that comes last has no value to take; it stays untaken and gets no problem text,
    // so the caller has to deal with it.
    if (args.isEmpty())
        return true;
    if (arg == QLatin1String("--range")) {
        if (!parseJobRange(args.takeFirst(), options.range)) {
            problem = QCoreApplication::translate("CliSupport", "--range takes all, main or sub");
            return false;
        }
    } else if (arg == QLatin1String("--prefix")) {
        options.prefix = args.takeFirst();
    } else if (arg == QLatin1String("--suffix")) {
        options.suffix = args.takeFirst();
    } else if (arg == QLatin1String("--picture-mode")) {
        if (!parsePictureMode(args.takeFirst(), options.pictureMode)) {
            problem = QCoreApplication::translate("CliSupport", "--picture-mode takes same, images or given");
            return false;
        }
        // Sets an explicit "same" apart from the default, which is the same mode.
        options.pictureModeGiven = true;
    } else {
        return true;
    }
    taken = true;
    return true;
}

bool parseExistingFileChoice(const QString &text, ExportTargets targets, ExistingFileChoice &choice)
{
    // The same word gives a different choice per target: "merge" is ChoiceMerge for one file and
    // ChoiceMergeAll for a job list, while "ignore" is refused for one file.
    const bool jobList = targets == ExportTargets::JobList;
    if (text == QLatin1String("overwrite"))
        choice = jobList ? ChoiceOverwriteAll : ChoiceOverwrite;
    else if (text == QLatin1String("merge"))
        choice = jobList ? ChoiceMergeAll : ChoiceMerge;
    else if (jobList && text == QLatin1String("ignore"))
        choice = ChoiceIgnoreAll;
    else if (text == QLatin1String("cancel"))
        choice = ChoiceCancel;
    else
        return false;
    return true;
}

bool lookUpCategoryName(const Database &database, int id, QString &name, QString &errorText)
{
    bool found = false;
    return FindCategoryName(database, id, name, found, errorText) && found;
}

QString noSuchCategoryText(int id)
{
    return QCoreApplication::translate("CliSupport", "没有编号为 %1 的分类。").arg(id) + QLatin1Char('\n')
        + ChooseExistingCategoryText();
}

namespace {

volatile std::sig_atomic_t g_interrupted = 0;
int g_interruptWatchers = 0;
struct sigaction g_previousInterrupt;

void noteInterrupt(int)
{
    g_interrupted = 1;
}

// The handler is in place while at least one progress sink lives.
void watchInterrupts()
{
    // A further sink, such as a row counter beside job lines, only raises the count; clearing the
    // flag again would lose a press already made.
    if (g_interruptWatchers++ > 0)
        return;
    // Clears a press left from earlier sinks before the handler goes in. Nothing clears it when
    // watching stops, so interruptRequested still answers true after the sinks are gone.
    g_interrupted = 0;
    struct sigaction action = {};
    action.sa_handler = noteInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND; // a second Ctrl+C ends the program
    ::sigaction(SIGINT, &action, &g_previousInterrupt);
}

void stopWatchingInterrupts()
{
    if (--g_interruptWatchers > 0)
        return;
    ::sigaction(SIGINT, &g_previousInterrupt, nullptr);
}

} // namespace

bool interruptRequested()
{
    return g_interrupted != 0;
}

TerminalProgress::TerminalProgress(QTextStream &err, bool enabled, Style style)
    : m_err(err), m_enabled(enabled), m_style(style)
{
    // Done even for a disabled sink, so Ctrl+C still cancels when nothing is drawn.
    watchInterrupts();
}

TerminalProgress::~TerminalProgress()
{
    finishLine();
    stopWatchingInterrupts();
}

bool TerminalProgress::isCancelled() const
{
    return interruptRequested();
}

void TerminalProgress::restartAfterEachJob(TerminalProgress &rowCounter)
{
    // Only the address is kept, so rowCounter must outlive the later setLabelText calls on this
    // sink.
    m_rowCounter = &rowCounter;
}

void TerminalProgress::setLabelText(const QString &text)
{
    if (!m_enabled)
        return;
    // Kept before the time check, so finishLine can show a label that was skipped: with row labels
    // at 0, 50 and 120 ms only the first is drawn at once, and the third appears at the end.
    m_label = text;
    m_label.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    if (m_style == JobLines) {
        if (m_rowCounter)
            m_rowCounter->abandonLine();
        // The carriage return goes back to the line's start, and the escape sequence erases what a
        // longer old text leaves to the right.
        m_err << '\r' << m_label << "\x1b[K\n";
        m_err.flush();
        return;
    }
    // An invalid timer means no line is open, so the first label is drawn without waiting.
    if (m_lastDrawn.isValid() && m_lastDrawn.elapsed() < RowCounterInterval)
        return;
    drawLabel();
}

void TerminalProgress::finishLine()
{
    if (!m_enabled || m_style != RowCounter || !m_lastDrawn.isValid())
        return;
    drawLabel();
    m_err << '\n';
    m_err.flush();
    // Makes a second call, such as the destructor's, do nothing.
    abandonLine();
}

void TerminalProgress::abandonLine()
{
    m_label.clear();
    m_lastDrawn.invalidate();
}

void TerminalProgress::drawLabel()
{
    m_lastDrawn.start();
    m_err << '\r' << m_label << "\x1b[K";
    m_err.flush();
}

} // namespace cli
