#pragma once

#include <QString>
#include <optional>

namespace kestrova {

// A PostgreSQL server for the image database, read from a libpq-style URI:
//   postgresql://user[:password]@host[:port]/database[?option=value&...]
// The options (sslmode, connect_timeout, ...) are passed to libpq as they stand. Without a
// password in the URI libpq looks in the user's ~/.pgpass.
struct PostgresConfig {
    QString host;
    int port = 5432;
    QString database;
    QString user;
    QString password;
    QString options; // "key=value;key=value" for the driver
    // The URI without its password, for messages and logs.
    QString display;
};

// The name of the file, in the ImageDatabase folder, that points the station at a server.
inline const char* const PostgresUriFileName = "postgresql.uri";

std::optional<PostgresConfig> ParsePostgresUri(const QString& uri, QString* error = nullptr);
// The URI in the file: its first line that is neither empty nor a comment ("#").
std::optional<PostgresConfig> ReadPostgresUriFile(const QString& path, QString* error = nullptr);

} // namespace kestrova
