// The scripted server driver (bin/cvscripted.so): a driver library of ours with the entry
// points of server_driver_abi.h that talks to no server. It records every SQL text it is
// sent and answers from a script, the way a given server would: its name and version,
// result columns and rows, and errors. Tests and batch runs use it to see the exact texts
// the program sends to servers that do not run here (Oracle, SQL Server), through the
// program's own connect, execute and fetch paths.
//
// Its toolkit name comes from its file name: "cv<name>.so" is the toolkit <NAME> in
// capitals, so bin/cvscripted.so is "SCRIPTED", and a copy of it named cvorainet.so in a
// driver folder plays the Oracle client's toolkit "ORAINET".
//
// Connection string: items KEY=value separated by ";" (keys in any letter case):
//   SCRIPT=path   the script (required)
//   LOG=path      every SQL text sent is appended to this file, one line each (a line
//                 feed inside a text written as \n, a backslash as \\); transaction ends and
//                 bound parameters as lines "-- commit", "-- rollback", "-- begin",
//                 "-- bind N value" (a prepared text is written when it is prepared, its
//                 bound values after it; an output parameter "-- bind N out", an in-and-out
//                 one "-- bind N inout value", and the values it answered them when the
//                 statement ran "-- out N value"). The connection string itself is never
//                 written.
//
// Script: one directive a line; blank lines and lines starting with "#" are skipped.
//   dbms NAME            the DBMS name reported (the rest of the line)
//   version TEXT         the version text reported; its leading number is the version
//   user NAME            the connected user
//   database NAME        the database (catalog) name
//   quote C              the identifier quote ("none" for none; default ")
//   separator S          the qualifier separator (default .)
//   key TABLE COLUMN ... the key columns SrvTableInfo answers for TABLE (or OWNER.TABLE;
//                        letter case ignored); a table without a key line has none. A
//                        script without key lines answers that keys are not available.
//   strict               a statement that matches no rule fails (default: it succeeds
//                        with no result, as DDL and DML do)
//   key TABLE COL[,COL]  the key columns of a table (TABLE as asked: OWNER.NAME or NAME);
//                        the key of a table without a key line cannot be read
//   when PATTERN         begins a rule: the statements whose whole text matches PATTERN,
//                        where "*" stands for any run of characters (letter case counts)
//   once                 the rule answers one statement only, then the next rule of the
//                        same pattern answers (a sequence of answers)
//   columns NAME TYPE [WIDTH], ...
//                        the result columns; TYPE one of char, integer, smallint, decimal,
//                        float, date, time, datetime, logical, binary, sdo (an SDO_GEOMETRY
//                        column: values in Oracle's text form), annotation; WIDTH the
//                        characters of a text column, a whole number from 1 to 32767
//                        (4000 when it is left out)
//   row V | V | ...      a result row; NULL is a null value; dates as 2024-01-31, times as
//                        12:30:00, date-times as "2024-01-31 12:30:00"
//   error TEXT           the statement fails with the server's message TEXT
//   fetcherror TEXT      the rows come, then the next fetch fails with the server's message
//                        TEXT (SQLSTATE 08006: the connection was lost while rows came)
//   out V | V | ...      the values of the statement's output parameters (out and in-and-
//                        out), in marker order; NULL is a null value. A statement with
//                        output parameters fails unless its rule has one value for each.
// A rule without columns and without error answers success with no result.
#pragma once
