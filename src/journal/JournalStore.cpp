#include "JournalStore.h"

#include "PostgresJournalStore.h"
#include "SqliteJournalStore.h"

#include <QUrl>

Status MakeJournalStore(const QString& url, const QString& name, std::unique_ptr<JournalStore>& store) {
    store.reset();
    if (url.startsWith(u"sqlite:")) {
        const QString path = url.mid(7);
        if (path.isEmpty())
            return Status::Failed(Fault::NotFound, QStringLiteral("sqlite: needs a file path"));
        store = std::make_unique<SqliteJournalStore>(path, name);
        return {};
    }
    if (url.startsWith(u"postgresql://") || url.startsWith(u"postgres://")) {
        const QUrl u(url, QUrl::StrictMode);
        PostgresJournalStore::Address a;
        a.user = u.userName(QUrl::FullyDecoded);
        a.password = u.password(QUrl::FullyDecoded);
        a.host = u.host(QUrl::FullyDecoded);
        a.port = u.port(5432);
        a.database = u.path(QUrl::FullyDecoded).mid(1);
        if (!u.isValid() || a.user.isEmpty() || a.host.isEmpty() || a.database.isEmpty() ||
            a.database.contains(u'/'))
            return Status::Failed(Fault::NotFound,
                                  QStringLiteral("expected postgresql://USER[:PASSWORD]@HOST[:PORT]/DBNAME"));
        store = std::make_unique<PostgresJournalStore>(a, name);
        return {};
    }
    return Status::Failed(Fault::NotFound, QStringLiteral("unknown database %1: expected sqlite:PATH or "
                                                          "postgresql://USER[:PASSWORD]@HOST[:PORT]/DBNAME")
                                               .arg(url));
}
