/* A stand-in for the SQLite library that exports every function the database needs but one
   ("sqlite3_column_name"): loading it must leave the database unusable. Never called. */
void sqlite3_close(void) {}
void sqlite3_open(void) {}
void sqlite3_busy_timeout(void) {}
void sqlite3_exec(void) {}
void sqlite3_free(void) {}
void sqlite3_wal_checkpoint_v2(void) {}
void sqlite3_errmsg(void) {}
void sqlite3_prepare(void) {}
void sqlite3_prepare_v2(void) {}
void sqlite3_bind_blob(void) {}
void sqlite3_step(void) {}
void sqlite3_finalize(void) {}
void sqlite3_column_bytes(void) {}
void sqlite3_column_blob(void) {}
void sqlite3_bind_parameter_count(void) {}
void sqlite3_bind_text(void) {}
void sqlite3_bind_int64(void) {}
void sqlite3_bind_null(void) {}
void sqlite3_column_count(void) {}
void sqlite3_column_text(void) {}
