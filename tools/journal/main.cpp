// quizar-journal: the teacher's server. Hands out tests, collects the reports of the pupils'
// programs into a database, shows the class on a web page, imports protected results files.
#include "JournalCommands.h"

#include <QCoreApplication>

#include <cstdio>
#include <functional>
#include <map>

namespace {
const char Usage[] = "usage:\n"
                     "  quizar-journal serve [--tests DIR] [--listen ADDR] [--port N] [--web-port N]\n"
                     "                       [--web-listen ADDR] [--database URL]\n"
                     "  quizar-journal results [--database URL] [--csv]\n"
                     "  quizar-journal import [--database URL] FILE.qzpr...\n"
                     "URL is sqlite:PATH (the default is a file in the per-user data folder)\n"
                     "or postgresql://USER[:PASSWORD]@HOST[:PORT]/DBNAME\n";
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Quizar3"));
    QCoreApplication::setApplicationName(QStringLiteral("QuizarJournal"));
    const QStringList args = app.arguments().mid(1);
    const std::map<QString, std::function<int(const QStringList&)>> commands = {
        {"serve", ServeCommand},
        {"results", ResultsCommand},
        {"import", ImportCommand},
    };
    const auto it = args.isEmpty() ? commands.end() : commands.find(args.first());
    if (it == commands.end()) {
        std::fputs(Usage, stderr);
        return 2;
    }
    return it->second(args.mid(1));
}
