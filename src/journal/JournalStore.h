#pragma once
// Where the journal keeps what the pupils' programs report: one small interface with a SQLite and
// a PostgreSQL implementation. Every call runs on the server's one thread and returns only when the
// database has answered; Apply commits a whole batch of reports in one transaction, so a report is
// acknowledged only once it is on the disk.
#include "model/ResultTest.h"
#include "model/Status.h"
#include "net/Records.h"
#include "results/ResultExport.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

// One report to store: a session's start, its progress, its result, or a result imported from a
// protected results file.
struct JournalReport {
    enum class Kind { Start, Progress, Result, Imported };
    Kind kind = Kind::Start;
    SessionStartRecord start; // Kind::Start
    ProgressRecord progress;  // Kind::Progress
    QByteArray sessionId;     // Kind::Result: the line before the block; Kind::Imported: made up
    TResultTest result;       // Kind::Result and Kind::Imported
    QByteArray resultBytes;   // the record's stream form, byte for byte as it arrived
    QDateTime receivedAt;     // the server's clock
    QString peer;             // the pupil computer's address, for the teacher's own queries

    static JournalReport Imported(const TResultTest& record, const QDateTime& now);
};

enum class ReportOutcome {
    Stored,    // the report is committed
    Duplicate, // a result already stored under the same session (or the very same record)
    Failed,    // the database refused it; nothing of it was stored
};

// One row of the teacher's live table.
struct SessionRow {
    QByteArray sessionId;
    QString userName;
    QString userGroup;
    QString computerName;
    QString testTitle;
    qint32 askCount = 0;
    qint32 maxScore = 0;
    qint32 askedCount = 0;
    qint32 rightCount = 0;
    qint32 wrongCount = 0;
    qint32 dontKnowCount = 0;
    double score = 0;
    QDateTime startedAt;
    QDateTime updatedAt;
    QDateTime finishedAt; // invalid while the result has not come
    qint32 mark = 0;
    QString markName;
    bool imported = false;
};

class JournalStore {
public:
    virtual ~JournalStore() = default;

    // Connects and creates the schema on first use, or checks its version.
    virtual Status Open() = 0;
    virtual void Close() = 0;
    // What the store is, without a password, for the log.
    virtual QString Describe() const = 0;

    // Stores every report of the batch in one transaction. `outcomes` gets one entry per report.
    // When the batch as a whole fails, each report is tried again on its own, so that one report
    // the database refuses does not take the others with it.
    virtual Status Apply(const QList<JournalReport>& reports, QList<ReportOutcome>& outcomes) = 0;

    // Every session, newest first.
    virtual Status ListSessions(QList<SessionRow>& rows) = 0;
    // Every stored result in the order it was stored; with test and group given, only those.
    virtual Status ListResults(QList<ExportedResult>& results, const std::optional<QString>& testTitle = {},
                               const std::optional<QString>& userGroup = {}) = 0;
};

// "sqlite:PATH" or "postgresql://USER[:PASSWORD]@HOST[:PORT]/DBNAME". `name` tells the connection
// apart from others of the process (Qt SQL keeps connections by name).
Status MakeJournalStore(const QString& url, const QString& name, std::unique_ptr<JournalStore>& store);
