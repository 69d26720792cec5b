#include "dbadmin/DatabaseJob.h"

#include "app/FileReplace.h"
#include "app/IniFile.h"
#include "app/MessageBox.h"
#include "common/account/DbAccount.h"
#include "common/compose/LegacyCountTable.h"
#include "common/frame/FormKit.h"
#include "common/frame/SharedState.h"
#include "dbadmin/JobRecord.h"
#include "dbadmin/ViewMessage.h"
#include "fb/Database.h"
#include "fb/Errors.h"
#include "fb/Query.h"
#include "fb/ScriptRunner.h"
#include "fb/SystemError.h"
#include "fb/Transaction.h"
#include "fb/Win1251.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QSet>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using jobs::ColumnType;

// Drops what the user does to any window of the program while a job runs: a click or a key that
// arrived during the job must not run a command after it either.
class InputBlock : public QObject {
public:
    InputBlock() { QCoreApplication::instance()->installEventFilter(this); }
    ~InputBlock() override { QCoreApplication::instance()->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
        case QEvent::TabletMove:
        case QEvent::Close:
            // A close event arrives accepted: ignored, the window stays.
            event->ignore();
            return true;
        default: return false;
        }
    }
};

const QDateTime &zeroDateTime()
{
    static const QDateTime zero(QDate(1899, 12, 30), QTime(0, 0));
    return zero;
}

[[noreturn]] void badValue(const QString &table, const QString &column)
{
    throw fb::ClientError(QStringLiteral("Значение столбца %1.%2 не может быть прочитано").arg(table, column));
}

// A column of the reader's row with its blob read, when it is one. textAsBytes: a text blob
// stays in the bytes of its character set, for a copy that writes it to a text blob again.
QVariant sourceValue(fb::Query &q, int index, bool textAsBytes = false)
{
    const QVariant v = q.value(index);
    if (v.userType() != qMetaTypeId<fb::BlobId>())
        return v;
    const QByteArray bytes = q.readBlob(v.value<fb::BlobId>());
    if (q.column(index).isTextBlob() && !textAsBytes)
        return fb::fromWin1251(bytes);
    return bytes;
}

qint64 asInteger(const QVariant &v, const QString &table, const QString &column)
{
    // The reader's integers, taken without the generic conversion.
    if (v.typeId() == QMetaType::Int)
        return v.value<int>();
    if (v.typeId() == QMetaType::LongLong)
        return v.value<qlonglong>();
    if (v.isNull())
        return 0;
    bool ok = false;
    const qint64 x = v.typeId() == QMetaType::QString ? v.toString().trimmed().toLongLong(&ok) : v.toLongLong(&ok);
    if (!ok)
        badValue(table, column);
    return x;
}

// An empty or missing value is no integer here: a level must be one.
qint64 asStrictInteger(const QVariant &v, const QString &table, const QString &column)
{
    bool ok = false;
    const qint64 x = v.toString().trimmed().toLongLong(&ok);
    if (v.isNull() || !ok)
        badValue(table, column);
    return x;
}

QVariant valueByType(const QVariant &v, ColumnType type, const QString &table, const QString &column)
{
    switch (type) {
    case ColumnType::Int:
    case ColumnType::ProgLevel: return asInteger(v, table, column);
    case ColumnType::NullIfZero:
    case ColumnType::ProgCode: {
        const qint64 x = asInteger(v, table, column);
        return x == 0 ? QVariant() : QVariant(x);
    }
    case ColumnType::Float: {
        if (v.isNull())
            return 0.0;
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (!ok)
            badValue(table, column);
        return d;
    }
    case ColumnType::Text:
        if (v.isNull())
            return QStringLiteral("");
        if (v.typeId() == QMetaType::QByteArray)
            return fb::fromWin1251(v.toByteArray());
        return v.toString();
    case ColumnType::DateTime:
        switch (v.typeId()) {
        case QMetaType::UnknownType: return zeroDateTime();
        case QMetaType::QDateTime: return v;
        case QMetaType::QDate: return QDateTime(v.toDate(), QTime(0, 0));
        case QMetaType::QTime: return QDateTime(zeroDateTime().date(), v.toTime());
        default:
            if (v.isNull())
                return zeroDateTime();
            badValue(table, column);
        }
    case ColumnType::AsIs:
    case ColumnType::LevelUp: // by the row, in copyTable
        return v;
    }
    return v;
}

bool isThisMachine(const QString &serverHost)
{
    const QString host = serverHost.toLower();
    if (host == QLatin1String("localhost") || host == QLatin1String("127.0.0.1")
        || host.startsWith(QLatin1String("127.")))
        return true;
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) == 0)
        return host == QString::fromLocal8Bit(name).toLower();
    return false;
}

// The file of a connection string on this machine; empty for a base elsewhere.
QString localFileOf(const QString &connectionString)
{
    if (fb::isLocalPath(connectionString))
        return connectionString;
    if (!isThisMachine(fb::serverHostOf(connectionString)))
        return QString();
    return fb::pathOf(connectionString);
}

// A name beside the target that no file has yet, of the form that tells its owner, so a killed
// job's file can be told from a running one's. The engine refuses to create over a file that
// appears in between, so a race costs the job, never someone else's file.
QString temporaryNameFor(const QString &target)
{
    return app::temporaryNameBeside(target);
}

// The temporary files of jobs (and rewrites) killed before their end, in the folder a job is
// about to write into.
void removeDeadJobFiles(const QString &folder)
{
    app::removeDeadTemporaries(folder);
}

// Removes the job's file at path when it is this user's plain file (never what a link names).
void removeOwnFile(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st;
    if (::lstat(name.constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid())
        ::unlink(name.constData());
}

// The password and forced writes of one attach of the new base: afterwards the connection keeps
// no password and changes no base's forced writes, whatever the attach did.
class OneAttach {
public:
    OneAttach(fb::Database *db, fb::Database::ForcedWrites mode, const QString &password) : m_db(db)
    {
        db->setForcedWrites(mode);
        db->setPassword(password);
    }
    ~OneAttach()
    {
        m_db->setPassword(QString());
        m_db->setForcedWrites(fb::Database::ForcedWrites::Keep);
    }
    OneAttach(const OneAttach &) = delete;
    OneAttach &operator=(const OneAttach &) = delete;

private:
    fb::Database *m_db;
};

// The file's data and size on the disk before it takes the target's name.
void syncFile(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    const bool synced = fd >= 0 && ::fsync(fd) == 0;
    const int error = errno;
    if (fd >= 0)
        ::close(fd);
    if (!synced)
        throw fb::FileError(
            QStringLiteral("Не удалось записать файл %1 на диск: %2.").arg(path, fb::systemErrorText(error)));
}

} // namespace

DatabaseJob::DatabaseJob(ConnectionHost *host, QWidget *owner) : QObject(owner), m_host(host), m_owner(owner)
{
    Exp_DB = new fb::Database(this);
    Exp_DB->setObjectName(QStringLiteral("Exp_DB"));
    trExp = new fb::Transaction(Exp_DB, this);
    trExp->setObjectName(QStringLiteral("trExp"));
    // A connection that ends before the job's commit takes none of the job's rows with it.
    trExp->setEndAction(fb::Transaction::EndAction::Rollback);
    Exp_DB->setDefaultTransaction(trExp);
    IBXScript1 = std::make_unique<fb::ScriptRunner>(Exp_DB, trExp);
    qExp = std::make_unique<fb::Query>(trExp);
    qExp_ = std::make_unique<fb::Query>(trExp);
    dstOldDB = std::make_unique<fb::Query>();
    // Pictures are read only for the rows that name one.
    dstOldDB->setDeferBlobs(true);
}

QFileDialog *DatabaseJob::saveDialog()
{
    if (dlgSave)
        return dlgSave;
    dlgSave = new QFileDialog(m_owner);
    dlgSave->setObjectName(QStringLiteral("dlgSave"));
    dlgSave->setAcceptMode(QFileDialog::AcceptSave);
    dlgSave->setFileMode(QFileDialog::AnyFile);
    dlgSave->setOption(QFileDialog::DontUseNativeDialog);
    // The job asks its own overwrite question.
    dlgSave->setOption(QFileDialog::DontConfirmOverwrite);
    dlgSave->setDefaultSuffix(QStringLiteral("fdb"));
    dlgSave->setNameFilter(QStringLiteral("Файлы БД (*.fdb *.FDB)"));
    return dlgSave;
}

DatabaseJob::~DatabaseJob()
{
    closeProgress();
    try {
        Exp_DB->disconnect();
    } catch (...) {
    }
}

QString DatabaseJob::openBaseRefusal(const QString &path, const QList<const fb::Database *> &others) const
{
    const QString target = QFileInfo(path).canonicalFilePath();
    if (target.isEmpty())
        return QString(); // no such file: it cannot be an open base
    QList<const fb::Database *> open = others;
    for (DbKind kind : {DbKind::BTZ, DbKind::Person, DbKind::Prot})
        open << m_host->databaseOf(kind);
    for (const fb::Database *db : std::as_const(open)) {
        if (!db || !db->isConnected())
            continue;
        const QString file = localFileOf(db->connectionString());
        if (!file.isEmpty() && QFileInfo(file).canonicalFilePath() == target)
            return QStringLiteral("Файл ") + path
                   + QStringLiteral(" является подключенной базой данных.\nВыберите другой файл.");
    }
    return QString();
}

QString DatabaseJob::namedBaseRefusal(const QString &path) const
{
    const QString target = QFileInfo(path).canonicalFilePath();
    if (target.isEmpty())
        return QString();
    QStringList named;
    for (DbKind kind : {DbKind::BTZ, DbKind::Person, DbKind::Prot})
        if (const fb::Database *db = m_host->databaseOf(kind))
            named << db->connectionString();
    // The INI as it stands now: a base named there since the start counts as well.
    app::IniFile ini(moduleState.IniFileName);
    if (!moduleState.IniFileName.isEmpty() && ini.load())
        for (const char *section : {"DB_BTZ", "DB_Pers", "DB_Prot"})
            named << ini.value(QString::fromLatin1(section), QStringLiteral("Name"));
    for (const QString &name : std::as_const(named)) {
        const QString file = name.isEmpty() ? QString() : localFileOf(name);
        if (!file.isEmpty() && QFileInfo(file).canonicalFilePath() == target)
            return QStringLiteral("Файл ") + path
                   + QStringLiteral(" является базой данных комплекса.\nВыберите другой файл.");
    }
    return QString();
}

bool DatabaseJob::chooseTarget(QString *target)
{
    QFileDialog *dialog = saveDialog();
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return false;
    *target = dialog->selectedFiles().constFirst();
    // Renaming the new file onto a connected base would destroy that base under its connection.
    const QString refusal = openBaseRefusal(*target);
    if (!refusal.isEmpty()) {
        app::messageBox(refusal, AttentionCaption, QMessageBox::Warning, QMessageBox::Ok, m_owner);
        return false;
    }
    if (QFileInfo::exists(*target)) {
        const int answer =
            app::messageBox(QStringLiteral("Файл ") + *target + QStringLiteral(" уже существует.\nПереписать?"),
                            QString(), QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, m_owner);
        if (answer != app::mrYes)
            return false;
    }
    return true;
}

bool DatabaseJob::run(const jobs::Job &job)
{
    if (m_running)
        return false;
    fb::Database *source = m_host->databaseOf(job.source);
    fb::Database *btz = m_host->databaseOf(DbKind::BTZ);
    if (!source)
        return false;

    QString target;
    if (job.targetFirst && !chooseTarget(&target))
        return false;
    // The source: a base that no longer answers is connected anew.
    if (!(source->isConnected() && source->ping()) && !m_host->ConnectDB(job.source))
        return false;
    dstOldDB->setTransaction(source->defaultTransaction());
    // The staff and protocol jobs leave the reader on the test-task base, as they found it.
    struct ReaderBack {
        fb::Query *reader;
        fb::Database *btz;
        bool active;
        ~ReaderBack()
        {
            if (active && btz)
                reader->setTransaction(btz->defaultTransaction());
        }
    } readerBack{dstOldDB.get(), btz, job.source != DbKind::BTZ};

    if (!job.targetFirst && !chooseTarget(&target))
        return false;

    removeDeadJobFiles(QFileInfo(target).absolutePath());
    const QString temp = temporaryNameFor(target);
    bool failed = false;
    {
        m_running = true;
        InputBlock block;
        const JobRecord record(temp);
        try {
            if (job.check) {
                job.check(*dstOldDB);
                dstOldDB->close();
            }
            if (job.showsProgress) {
                if (!fmViewMessage)
                    fmViewMessage = new TfmViewMessage(m_owner);
                fmViewMessage->showStep(job.firstStepText, 0);
                fmViewMessage->show();
                emit progressStep(job.firstStepText, 0);
                pumpEvents();
            }
            build(job, temp);
            // Only a complete base takes the target's name; the rename replaces it in one step.
            if (::rename(QFile::encodeName(temp).constData(), QFile::encodeName(target).constData()) != 0)
                throw fb::FileError(
                    QStringLiteral("Не удалось переименовать файл %1: %2.").arg(temp, fb::systemErrorText(errno)));
        } catch (...) {
            failed = true;
            closeProgress();
            try {
                dstOldDB->close();
                if (trExp->isActive())
                    trExp->rollback();
            } catch (...) {
            }
            try {
                Exp_DB->disconnect();
            } catch (...) {
            }
            // Whatever the engine left of a create that failed goes too: the name carries this
            // process's tag and was free when the job chose it, so the file is the job's own.
            removeOwnFile(temp);
        }
        m_running = false;
    }

    closeProgress();
    if (failed) {
        app::messageBox(job.failureText, QStringLiteral("Ошибка"), QMessageBox::Critical, QMessageBox::Ok, m_owner);
        return false;
    }
    Exp_DB->setConnectionString(target);
    app::messageBox(job.successText + target, job.successCaption, QMessageBox::Information, QMessageBox::Ok, m_owner);
    return true;
}

bool DatabaseJob::runExclusive(const std::function<void()> &work)
{
    if (m_running)
        return false;
    struct Running {
        bool &flag;
        ~Running() { flag = false; }
    } running{m_running};
    m_running = true;
    InputBlock block;
    work();
    return true;
}

void DatabaseJob::buildFrom(fb::Database *source, const jobs::Job &job, const QString &path)
{
    dstOldDB->setTransaction(source->defaultTransaction());
    build(job, path);
}

void DatabaseJob::build(const jobs::Job &job, const QString &temp)
{
    // The new base: the account afresh for this job; the connection keeps no copy of the password.
    const DbAccount account = DbAccount::load();
    Exp_DB->disconnect();
    Exp_DB->setConnectionString(temp);
    Exp_DB->setUser(account.userName());
    Exp_DB->setCharset(QStringLiteral("WIN1251"));
    // Written without forced writes, which on a disk would wait for every page; made durable
    // and switched to forced writes once complete (at the end below).
    {
        const OneAttach once(Exp_DB, fb::Database::ForcedWrites::Off, account.password());
        Exp_DB->create(8192, QStringLiteral("WIN1251"));
    }
    Exp_DB->disconnect();
    {
        const OneAttach once(Exp_DB, fb::Database::ForcedWrites::Keep, account.password());
        Exp_DB->connect();
    }
    // One transaction for the schema, the generators and every row.
    trExp->start();

    // The schema: the source's own definitions, checked whole by the runner before the first one runs.
    dstOldDB->setSql(jobs::scriptSql());
    dstOldDB->execute();
    if (!dstOldDB->next())
        throw fb::ClientError(QStringLiteral("В исходной базе нет сценария схемы"));
    const QString script = sourceValue(*dstOldDB, 0).toString();
    dstOldDB->close();
    IBXScript1->run(script);
    if (trExp->isActive())
        trExp->commit();
    // A source made while the script kept the composers' counts in a table brings it in its
    // script; the copy leaves it out, so its triggers never run while the rows are loaded.
    if (!LegacyCountTable::dropFrom(*Exp_DB))
        throw fb::ClientError(QStringLiteral("Не удалось убрать из новой базы таблицу счётчиков QuestProgCnt"));
    // Indexes no key stands on are built once after the load instead of row by row.
    const QStringList loadIndexes = setLoadIndexes({}, false);

    // The generators: the source's values, or the fixed script of an empty base.
    QString generators = job.fixedGeneratorScript;
    if (!job.generators.isEmpty()) {
        QStringList lines;
        for (const QString &g : job.generators) {
            dstOldDB->setSql(jobs::generatorSql(g));
            dstOldDB->execute();
            if (!dstOldDB->next())
                throw fb::ClientError(QStringLiteral("Генератор %1 не вернул значения").arg(g));
            // 64-bit values, written in decimal.
            const qint64 value = dstOldDB->value(0).toLongLong();
            dstOldDB->close();
            lines << QStringLiteral("SET GENERATOR ") + g + QStringLiteral(" TO ") + QString::number(value)
                         + QLatin1Char(';');
        }
        generators = lines.join(QLatin1Char('\n'));
    }
    IBXScript1->run(generators);

    // The tables, in the job's order, each with its progress step.
    for (const jobs::Table &table : job.tables) {
        if (!table.stepText.isEmpty())
            step(table.stepText, table.stepPosition);
        copyTable(table);
    }

    // The end: rows committed, load indexes built again, the file made durable.
    dstOldDB->close();
    trExp->commit();
    setLoadIndexes(loadIndexes, true);
    Exp_DB->disconnect();
    // The last detach has written every page; forced writes go on, then the file reaches the disk.
    {
        const OneAttach once(Exp_DB, fb::Database::ForcedWrites::On, account.password());
        Exp_DB->connect();
    }
    Exp_DB->disconnect();
    syncFile(temp);
}

QStringList DatabaseJob::setLoadIndexes(QStringList names, bool active)
{
    fb::Query q(trExp);
    if (!active) {
        q.setSql(jobs::loadIndexesSql());
        q.execute();
        while (q.next())
            names << q.value(0).toString();
        q.close();
    }
    for (const QString &name : std::as_const(names)) {
        q.setSql(jobs::indexStateSql(name, active));
        q.execute();
    }
    if (trExp->isActive())
        trExp->commit();
    return names;
}

void DatabaseJob::copyTable(const jobs::Table &table)
{
    dstOldDB->setSql(table.selectSql());
    qExp->setSql(table.insertSql());
    const bool pictures = !table.pictureUpdate.isEmpty();
    if (pictures)
        qExp_->setSql(table.pictureUpdate);

    // Columns whose values make a row one already written, and the keys met so far.
    QVector<int> distinct;
    for (const QString &name : table.distinctBy) {
        int i = 0;
        while (i < table.columns.size() && table.columns.at(i).name.compare(name, Qt::CaseInsensitive) != 0)
            ++i;
        if (i == table.columns.size())
            throw fb::ClientError(QStringLiteral("В таблице %1 нет столбца %2").arg(table.name, name));
        distinct << i;
    }
    QSet<QString> written;

    const QList<QVariantMap> runs = table.runs ? table.runs() : QList<QVariantMap>{QVariantMap()};
    QVector<int> sources;
    // Text blobs go over in their bytes: the new base has the source's own definitions, so a
    // text blob there is one here, in the same character set.
    QVector<bool> textBlob;
    // The insert's parameters by place, found once.
    QVector<int> target;
    for (const jobs::Column &col : table.columns) {
        const QStringList &names = qExp->paramNames();
        int i = 0;
        while (i < names.size() && names.at(i).compare(col.name, Qt::CaseInsensitive) != 0)
            ++i;
        if (i == names.size())
            throw fb::ClientError(QStringLiteral("В запросе таблицы %1 нет параметра %2").arg(table.name, col.name));
        target << i;
    }
    int pictFile = -1;
    int pictBody = -1;
    QVector<int> keys;
    int param = -1;
    QVariantList values;
    values.resize(table.columns.size());
    QElapsedTimer sincePaint;
    sincePaint.start();
    qint64 rows = 0;
    for (const QVariantMap &params : runs) {
        for (auto p = params.cbegin(); p != params.cend(); ++p)
            dstOldDB->setParam(p.key(), p.value());
        emit sourceQuery(table.name, dstOldDB->sql(), params);
        dstOldDB->execute();

        // Source columns are looked up once per table.
        if (sources.isEmpty()) {
            for (const jobs::Column &col : table.columns) {
                const int i = dstOldDB->columnIndex(col.name);
                if (i < 0)
                    throw fb::ClientError(
                        QStringLiteral("В таблице %1 исходной базы нет столбца %2").arg(table.name, col.name));
                sources << i;
                textBlob << (col.type == ColumnType::Text && dstOldDB->column(i).isTextBlob());
            }
            if (pictures) {
                pictFile = dstOldDB->columnIndex(QStringLiteral("PictFile"));
                pictBody = dstOldDB->columnIndex(QStringLiteral("PictBody"));
                if (pictFile < 0 || pictBody < 0)
                    throw fb::ClientError(QStringLiteral("В таблице %1 исходной базы нет рисунков").arg(table.name));
                for (const QString &k : table.pictureKeys)
                    keys << dstOldDB->columnIndex(k);
            }
            param = dstOldDB->columnIndex(QStringLiteral("Param"));
        }

        while (dstOldDB->next()) {
            bool progNull = false;
            for (int c = 0; c < table.columns.size(); ++c) {
                const jobs::Column &col = table.columns.at(c);
                if (textBlob.at(c)) {
                    // NULL: an empty text, as any text.
                    const QVariant bytes = sourceValue(*dstOldDB, sources.at(c), true);
                    values[c] = bytes.isNull() ? QVariant(QByteArray("")) : bytes;
                    continue;
                }
                QVariant v = valueByType(sourceValue(*dstOldDB, sources.at(c)), col.type, table.name, col.name);
                if (col.type == ColumnType::LevelUp) {
                    if (param < 0)
                        throw fb::ClientError(
                            QStringLiteral("В таблице %1 исходной базы нет столбца Param").arg(table.name));
                    if (dstOldDB->value(param).toString() == QLatin1String("CurLevel"))
                        v = QString::number(asStrictInteger(v, table.name, col.name) + 1);
                    else
                        v = valueByType(v, ColumnType::Text, table.name, col.name);
                } else if (col.type == ColumnType::ProgCode)
                    progNull = v.isNull();
                else if (col.type == ColumnType::ProgLevel && progNull)
                    v = QVariant();
                values[c] = v;
            }
            if (!distinct.isEmpty()) {
                QString key;
                for (int c : distinct)
                    key += values.at(c).toString() + QLatin1Char('|');
                if (written.contains(key))
                    continue;
                written.insert(key);
            }
            for (int c = 0; c < table.columns.size(); ++c)
                qExp->setParam(target.at(c), values.at(c));
            if (!insertRow(table.guarded))
                continue;

            // The picture: the insert leaves PictBody empty; only a row that names its picture gets the bytes.
            if (pictures && !dstOldDB->value(pictFile).toString().isEmpty()) {
                const QVariant body = sourceValue(*dstOldDB, pictBody);
                if (!body.isNull()) {
                    for (int k = 0; k < keys.size(); ++k)
                        qExp_->setParam(table.pictureKeys.at(k),
                                        asInteger(dstOldDB->value(keys.at(k)), table.name, table.pictureKeys.at(k)));
                    qExp_->setParam(QStringLiteral("PictBody"), body.toByteArray());
                    qExp_->execute();
                }
            }
            if (table.rowWritten)
                table.rowWritten(values);

            if ((++rows & 63) == 0 && sincePaint.elapsed() >= jobs::repaintMs) {
                pumpEvents();
                sincePaint.restart();
            }
        }
        dstOldDB->close();
    }
}

bool DatabaseJob::insertRow(bool guarded)
{
    if (!guarded) {
        qExp->execute();
        return true;
    }
    try {
        qExp->execute();
        return true;
    } catch (const fb::ServerError &e) {
        // Only the new base's integrity rules (SQLSTATE class 23) refuse a row that was reached
        // twice; anything else would make an incomplete copy look complete.
        if (e.sqlState().startsWith(QLatin1String("23")))
            return false;
        throw;
    }
}

void DatabaseJob::step(const QString &text, int position)
{
    if (fmViewMessage) {
        fmViewMessage->showStep(text, position);
    }
    emit progressStep(text, position);
    pumpEvents();
}

void DatabaseJob::pumpEvents()
{
    // Input is dropped by the job's filter; paints, timers and the window system go on.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void DatabaseJob::closeProgress()
{
    // Freed, not closed: a job's input filter refuses close requests.
    if (fmViewMessage) {
        fmViewMessage->hide();
        delete fmViewMessage;
    }
}
