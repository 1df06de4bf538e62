#pragma once

#include "services/sync/offline_store.h"
#include "utils/json_util.h"

// A realistic large school: 2,000 students, 1,000 cases with 3 sessions each, 500 at-risk rows,
// 300 referrals, 300 appointments, 200 parent calls, 200 home visits, 500 assessments, 400 schedule rows.
namespace LargeDataset {

// How many times that school the data sets are: the environment variable TARVO_BENCH_SCALE (1 when unset).
// At 10 the database file is about 20 MB. Point records are not scaled; each bench asks for its own count.
int scale();

// The collections as the backend's pull would send them.
PulledData pull(unsigned seed = 7);

// A whole local database holding that pull (plus a few queued changes).
Json database(unsigned seed = 7);

// count point records of the at-risk students (violations, rewards and some corrections), dated over the two
// years up to today, oldest first as a desk keeps them.
Json pointRecords(const Json& atRisk, int count, unsigned seed = 7);

// Writes that database as the local database file of the storage folder dir, and with withSession a saved
// session as well, so the program opens its workspace on it; withPointRecords adds that many point records.
// False when the file could not be written.
bool writeDatabase(const QString& dir, bool withSession, int withPointRecords = 0);

} // namespace LargeDataset
