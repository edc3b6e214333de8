// vextaris-verifier: proves the global board's rows by their recordings.
// Each row that has a recording and has not been looked at is played again;
// it is marked verified when it ends exactly as the row says, and checked
// either way, so a recording that proves nothing is read once. One line per
// row: its id and the verdict.
//
//   vextaris-verifier [--once]          the rows waiting now, then exit
//   vextaris-verifier --loop SECONDS    that, then again every SECONDS
//
// The database comes from VEXTARIS_DATABASE_URL, else from libpq's own PG*
// variables; nothing of it is ever printed.
#include <libpq-fe.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "verifier/check.hpp"

namespace {

using namespace vextaris;

struct PgFree {
  void operator()(PGconn* c) const { PQfinish(c); }
  void operator()(PGresult* r) const { PQclear(r); }
};
using Conn = std::unique_ptr<PGconn, PgFree>;
using Result = std::unique_ptr<PGresult, PgFree>;

constexpr const char* USAGE = "usage: vextaris-verifier [--once | --loop SECONDS]\n";

// The oldest row still to look at, held so that a second verifier passes it by.
constexpr const char* NEXT_ROW =
    "select id, replay, score, wave, duration_s, difficulty from public.scores"
    " where replay is not null and checked_at is null and not verified"
    " order by id limit 1 for update skip locked";
constexpr const char* MARK_ROW =
    "update public.scores set verified = $2::boolean, checked_at = now(), check_note = $3 where id = $1::bigint";

std::string one_line(const char* text) {
  std::string s = text ? text : "";
  while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
  for (char& c : s)
    if (c == '\n') c = ' ';
  return s;
}

bool ok(PGconn* c, const Result& r, ExecStatusType want, const char* what) {
  if (r && PQresultStatus(r.get()) == want) return true;
  std::fprintf(stderr, "vextaris-verifier: %s: %s\n", what, one_line(PQerrorMessage(c)).c_str());
  return false;
}

bool run(PGconn* c, const char* sql, const char* what) { return ok(c, Result(PQexec(c, sql)), PGRES_COMMAND_OK, what); }

long long number(const PGresult* r, int col) { return std::strtoll(PQgetvalue(r, 0, col), nullptr, 10); }

// One row: true when there was one and it was marked.
enum class Step { done, marked, failed };
Step check_next(PGconn* c) {
  if (!run(c, "begin", "begin")) return Step::failed;
  Result r(PQexec(c, NEXT_ROW));
  if (!ok(c, r, PGRES_TUPLES_OK, "reading the rows")) {
    run(c, "rollback", "rollback");
    return Step::failed;
  }
  if (PQntuples(r.get()) == 0) return run(c, "commit", "commit") ? Step::done : Step::failed;

  const PGresult* row = r.get();
  const verifier::Row k{
      number(row, 0), std::string_view(PQgetvalue(row, 0, 1), static_cast<std::size_t>(PQgetlength(row, 0, 1))),
      number(row, 2), number(row, 3),
      number(row, 4), PQgetvalue(row, 0, 5)};
  const verifier::Verdict v = verifier::check_row(k);
  const std::string id = PQgetvalue(row, 0, 0);
  const char* params[] = {id.c_str(), v.verified ? "true" : "false", v.note.c_str()};
  Result u(PQexecParams(c, MARK_ROW, 3, nullptr, params, nullptr, nullptr, 0));
  if (!ok(c, u, PGRES_COMMAND_OK, "marking the row") || !run(c, "commit", "commit")) {
    run(c, "rollback", "rollback");
    return Step::failed;
  }
  std::printf("id=%s %s\n", id.c_str(), v.note.c_str());
  std::fflush(stdout);
  return Step::marked;
}

// Every row waiting now. False when the database failed us.
bool pass(const std::string& conninfo) {
  Conn c(PQconnectdb(conninfo.c_str()));
  if (!c || PQstatus(c.get()) != CONNECTION_OK) {
    std::fprintf(stderr, "vextaris-verifier: cannot connect: %s\n", one_line(c ? PQerrorMessage(c.get()) : "").c_str());
    return false;
  }
  // The replay column is read as hex text, whatever the server's default.
  if (!run(c.get(), "set bytea_output = 'hex'", "setting the output")) return false;
  for (;;) {
    switch (check_next(c.get())) {
      case Step::done: return true;
      case Step::failed: return false;
      case Step::marked: break;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  long long loop_s = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (a == "--once") {
      loop_s = 0;
    } else if (a == "--loop" && i + 1 < argc) {
      char* end = nullptr;
      loop_s = std::strtoll(argv[++i], &end, 10);
      if (*end != '\0' || loop_s < 1) {
        std::fputs(USAGE, stderr);
        return 2;
      }
    } else {
      const bool help = a == "--help" || a == "-h";
      std::fputs(USAGE, help ? stdout : stderr);
      return help ? 0 : 2;
    }
  }
  // Empty: libpq reads PGHOST, PGUSER, PGPASSWORD and the rest itself.
  const char* url = std::getenv("VEXTARIS_DATABASE_URL");
  const std::string conninfo = url ? url : "";
  if (loop_s == 0) return pass(conninfo) ? 0 : 1;
  for (;;) {
    // A failed pass is tried again on the next round; the loop keeps going.
    pass(conninfo);
    std::this_thread::sleep_for(std::chrono::seconds(loop_s));
  }
}
