// The schema of the host database: what the emulated host holds. Every table is created when
// missing, so an empty file becomes an empty host.
#include "platform/rlx/host.h"

namespace rlx {

// Returns one constant SQL script that HostDb runs on every open, before S_Migrate and before it
// keeps the connection. Each statement must therefore be harmless on a file that already holds
// data. IF NOT EXISTS looks at the name alone and leaves an existing table as it is, so a column
// added here reaches new files only; older files need a matching S_AddColumnIfMissing call, as
// key_fields of host_tables has. Because migration runs later, an index here on such a new column
// would fail on an older file. A failing statement makes HostDb throw, with the statements before
// it already applied.
const char* HostSchemaSql() {
    return R"SQL(
PRAGMA foreign_keys = ON;
CREATE TABLE IF NOT EXISTS host_calls(
  host_user TEXT NOT NULL, call TEXT NOT NULL, at_seconds INTEGER NOT NULL, idle_seconds INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS settings(
  name TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS users(
  user_id TEXT PRIMARY KEY CHECK(length(user_id) BETWEEN 1 AND 8),
  password_salt BLOB NOT NULL, password_hash BLOB NOT NULL, iterations INTEGER NOT NULL,
  full_name TEXT NOT NULL DEFAULT '',
  locked INTEGER NOT NULL DEFAULT 0, expired INTEGER NOT NULL DEFAULT 0,
  expires_in_days INTEGER NOT NULL DEFAULT 99, failed_logons INTEGER NOT NULL DEFAULT 0,
  email_user TEXT NOT NULL DEFAULT '');
CREATE TABLE IF NOT EXISTS applications(
  logical_name TEXT PRIMARY KEY, name TEXT NOT NULL, rlx_session TEXT NOT NULL,
  help_table TEXT NOT NULL DEFAULT 'HELP', ext_error_table TEXT NOT NULL DEFAULT 'ULMO',
  frontend INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS user_applications(
  user_id TEXT NOT NULL REFERENCES users(user_id) ON DELETE CASCADE,
  logical_name TEXT NOT NULL REFERENCES applications(logical_name) ON DELETE CASCADE,
  PRIMARY KEY(user_id, logical_name));
CREATE TABLE IF NOT EXISTS host_messages(
  message_code TEXT PRIMARY KEY CHECK(length(message_code) <= 8), message_text TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS host_tables(
  table_name TEXT PRIMARY KEY, kind TEXT NOT NULL DEFAULT 'T' CHECK(kind IN ('T','H','F')),
  description TEXT NOT NULL DEFAULT '', ff_program TEXT NOT NULL DEFAULT '',
  screen_lines INTEGER NOT NULL DEFAULT 0 CHECK(screen_lines BETWEEN 0 AND 9999),
  key_fields TEXT NOT NULL DEFAULT '');
CREATE TABLE IF NOT EXISTS table_fields(
  table_name TEXT NOT NULL REFERENCES host_tables(table_name) ON DELETE CASCADE,
  field_name TEXT NOT NULL, part TEXT NOT NULL CHECK(part IN ('H','L')),
  position INTEGER NOT NULL, length INTEGER NOT NULL CHECK(length BETWEEN 1 AND 255),
  PRIMARY KEY(table_name, field_name));
CREATE TABLE IF NOT EXISTS table_header_values(
  table_name TEXT NOT NULL, field_name TEXT NOT NULL, value TEXT NOT NULL,
  PRIMARY KEY(table_name, field_name));
-- Header fields other than the key, as a store left them under the row key; a read of that key
-- shows them again.
CREATE TABLE IF NOT EXISTS table_key_header_values(
  table_name TEXT NOT NULL, row_key TEXT NOT NULL, field_name TEXT NOT NULL, value TEXT NOT NULL,
  PRIMARY KEY(table_name, row_key, field_name));
CREATE TABLE IF NOT EXISTS table_rows(
  table_name TEXT NOT NULL, row_no INTEGER NOT NULL, row_key TEXT NOT NULL DEFAULT '',
  field_name TEXT NOT NULL, value TEXT NOT NULL,
  PRIMARY KEY(table_name, row_no, field_name));
CREATE INDEX IF NOT EXISTS table_rows_by_key ON table_rows(table_name, rtrim(row_key), row_no, field_name);
CREATE TABLE IF NOT EXISTS table_actions(
  table_name TEXT NOT NULL, action_code INTEGER NOT NULL, result INTEGER NOT NULL,
  target_table TEXT, stores INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY(table_name, action_code));
CREATE TABLE IF NOT EXISTS table_action_messages(
  table_name TEXT NOT NULL, action_code INTEGER NOT NULL, seq INTEGER NOT NULL,
  message_code TEXT NOT NULL, PRIMARY KEY(table_name, action_code, seq));
-- Checks an action makes before it acts: a header ('H') field, or a line ('L') field of every line it
-- would store, that is blank ('B') or not a key of the code table ('U') leaves the message and
-- stops the action.
CREATE TABLE IF NOT EXISTS table_action_checks(
  table_name TEXT NOT NULL, action_code INTEGER NOT NULL, seq INTEGER NOT NULL,
  field_name TEXT NOT NULL, part TEXT NOT NULL CHECK(part IN ('H','L')),
  condition TEXT NOT NULL CHECK(condition IN ('B','U')), code_table TEXT NOT NULL DEFAULT '',
  message_code TEXT NOT NULL, PRIMARY KEY(table_name, action_code, seq));
CREATE TABLE IF NOT EXISTS help_texts(
  help_table TEXT NOT NULL, topic TEXT NOT NULL, line_no INTEGER NOT NULL, text TEXT NOT NULL,
  PRIMARY KEY(help_table, topic, line_no));
CREATE TABLE IF NOT EXISTS free_form_texts(
  table_name TEXT NOT NULL, text_key TEXT NOT NULL, line_no INTEGER NOT NULL, text TEXT NOT NULL,
  PRIMARY KEY(table_name, text_key, line_no));
CREATE TABLE IF NOT EXISTS document_components(
  doc_type TEXT NOT NULL, component TEXT NOT NULL, position INTEGER NOT NULL,
  PRIMARY KEY(doc_type, component));
CREATE TABLE IF NOT EXISTS document_fields(
  doc_type TEXT NOT NULL, component TEXT NOT NULL, field_name TEXT NOT NULL,
  level TEXT NOT NULL CHECK(level IN ('C','L')), length INTEGER NOT NULL CHECK(length BETWEEN 1 AND 255),
  PRIMARY KEY(doc_type, component, field_name));
CREATE TABLE IF NOT EXISTS documents(
  doc_key TEXT PRIMARY KEY, doc_type TEXT NOT NULL, status_text TEXT NOT NULL DEFAULT '',
  access_mode TEXT NOT NULL DEFAULT 'W' CHECK(access_mode IN ('R','W')),
  in_workflow INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS document_lines(
  doc_key TEXT NOT NULL REFERENCES documents(doc_key) ON DELETE CASCADE,
  component TEXT NOT NULL, line_no INTEGER NOT NULL, PRIMARY KEY(doc_key, component, line_no));
CREATE TABLE IF NOT EXISTS document_values(
  doc_key TEXT NOT NULL REFERENCES documents(doc_key) ON DELETE CASCADE,
  component TEXT NOT NULL, line_no INTEGER NOT NULL, field_name TEXT NOT NULL, value TEXT NOT NULL,
  PRIMARY KEY(doc_key, component, line_no, field_name));
CREATE TABLE IF NOT EXISTS document_requests(
  request INTEGER PRIMARY KEY,
  effect TEXT NOT NULL CHECK(effect IN ('store','status','next','previous','copy','none')),
  status_text TEXT, access_mode TEXT, message_code TEXT);
-- The same for document requests: a component ('C') field or a field of any line ('L'); a failed
-- line check leaves its message on that line, the others on the document, and the request is
-- refused (EZ status 2).
CREATE TABLE IF NOT EXISTS document_request_checks(
  request INTEGER NOT NULL, seq INTEGER NOT NULL, doc_type TEXT NOT NULL, component TEXT NOT NULL,
  field_name TEXT NOT NULL, level TEXT NOT NULL CHECK(level IN ('C','L')),
  condition TEXT NOT NULL CHECK(condition IN ('B','U')), code_table TEXT NOT NULL DEFAULT '',
  message_code TEXT NOT NULL, PRIMARY KEY(request, seq));
CREATE TABLE IF NOT EXISTS suspense_map(
  field_name TEXT PRIMARY KEY, offset INTEGER NOT NULL, length INTEGER NOT NULL CHECK(length BETWEEN 1 AND 255),
  key_part INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS suspense(
  entry_no INTEGER PRIMARY KEY, doc_key TEXT NOT NULL, batch_key TEXT NOT NULL DEFAULT '',
  organization TEXT NOT NULL DEFAULT '');
CREATE TABLE IF NOT EXISTS suspense_values(
  entry_no INTEGER NOT NULL REFERENCES suspense(entry_no) ON DELETE CASCADE,
  field_name TEXT NOT NULL, value TEXT NOT NULL, PRIMARY KEY(entry_no, field_name));
CREATE TABLE IF NOT EXISTS suspense_messages(
  entry_no INTEGER NOT NULL REFERENCES suspense(entry_no) ON DELETE CASCADE,
  seq INTEGER NOT NULL, message_code TEXT NOT NULL, PRIMARY KEY(entry_no, seq));
CREATE INDEX IF NOT EXISTS suspense_by_key ON suspense(doc_key, entry_no);
CREATE TABLE IF NOT EXISTS suspense_actions(
  code TEXT PRIMARY KEY CHECK(length(code) = 2), new_status TEXT NOT NULL,
  refused_status TEXT NOT NULL DEFAULT '', message_code TEXT NOT NULL DEFAULT '');
CREATE TABLE IF NOT EXISTS work_units(
  work_unit TEXT PRIMARY KEY, category TEXT NOT NULL CHECK(length(category) <= 4),
  doc_key TEXT NOT NULL DEFAULT '', status TEXT NOT NULL DEFAULT '', assigned_to TEXT NOT NULL DEFAULT '');
CREATE TABLE IF NOT EXISTS work_unit_notices(
  work_unit TEXT PRIMARY KEY REFERENCES work_units(work_unit) ON DELETE CASCADE, worker TEXT NOT NULL,
  state TEXT NOT NULL DEFAULT 'sent', message_id TEXT NOT NULL DEFAULT '');
CREATE TABLE IF NOT EXISTS workflow_fields(
  field_name TEXT PRIMARY KEY, length INTEGER NOT NULL CHECK(length BETWEEN 1 AND 1000));
CREATE TABLE IF NOT EXISTS workflow_rows(
  data_code TEXT NOT NULL, key1 TEXT NOT NULL DEFAULT '', key2 TEXT NOT NULL DEFAULT '',
  row_no INTEGER NOT NULL, selector INTEGER NOT NULL DEFAULT 5, field_name TEXT NOT NULL, value TEXT NOT NULL,
  PRIMARY KEY(data_code, key1, key2, row_no, field_name));
CREATE TABLE IF NOT EXISTS workflow_functions(
  data_code TEXT NOT NULL, sub_function TEXT NOT NULL, kind TEXT NOT NULL CHECK(kind IN ('R','C','M','D','A')),
  row_set TEXT NOT NULL, PRIMARY KEY(data_code, sub_function));
CREATE TABLE IF NOT EXISTS code_tables(
  table_name TEXT NOT NULL, code_key TEXT NOT NULL, field_name TEXT NOT NULL, value TEXT NOT NULL,
  PRIMARY KEY(table_name, code_key, field_name));
CREATE TABLE IF NOT EXISTS attachments(
  owner_kind TEXT NOT NULL CHECK(owner_kind IN ('T','D')), owner_key TEXT NOT NULL, seq INTEGER NOT NULL,
  file_name TEXT NOT NULL, saved INTEGER NOT NULL DEFAULT 1, PRIMARY KEY(owner_kind, owner_key, seq));
CREATE TABLE IF NOT EXISTS document_text_index(
  trans_code TEXT NOT NULL, trans_agency TEXT NOT NULL, trans_number TEXT NOT NULL,
  PRIMARY KEY(trans_code, trans_agency, trans_number));
CREATE TABLE IF NOT EXISTS wf_administrators(
  user_id TEXT NOT NULL, logical_name TEXT NOT NULL, PRIMARY KEY(user_id, logical_name));
CREATE TABLE IF NOT EXISTS wf_processes(
  process_id TEXT PRIMARY KEY CHECK(length(process_id) BETWEEN 1 AND 8),
  logical_name TEXT NOT NULL DEFAULT '',
  process_name TEXT NOT NULL CHECK(length(process_name) <= 30),
  work_category TEXT NOT NULL DEFAULT '' CHECK(length(work_category) <= 4),
  work_type TEXT NOT NULL DEFAULT '' CHECK(length(work_type) <= 4),
  sec1_code TEXT NOT NULL DEFAULT '', sec2_code TEXT NOT NULL DEFAULT '',
  enabled_flag TEXT NOT NULL DEFAULT 'Y' CHECK(enabled_flag IN ('Y','N')), seq INTEGER NOT NULL DEFAULT 0,
  descp TEXT NOT NULL DEFAULT '' CHECK(length(descp) <= 60),
  start_mm TEXT NOT NULL DEFAULT '', start_dd TEXT NOT NULL DEFAULT '', start_yy TEXT NOT NULL DEFAULT '',
  end_mm TEXT NOT NULL DEFAULT '', end_dd TEXT NOT NULL DEFAULT '', end_yy TEXT NOT NULL DEFAULT '',
  date_flag TEXT NOT NULL DEFAULT 'W');
CREATE TABLE IF NOT EXISTS wf_stages(
  process_id TEXT NOT NULL REFERENCES wf_processes(process_id) ON DELETE CASCADE,
  stage_id TEXT NOT NULL CHECK(length(stage_id) BETWEEN 1 AND 8),
  stage_name TEXT NOT NULL CHECK(length(stage_name) <= 30),
  initial_stage_flag TEXT NOT NULL DEFAULT 'N' CHECK(initial_stage_flag IN ('Y','N')),
  seq INTEGER NOT NULL DEFAULT 0, descp TEXT NOT NULL DEFAULT '' CHECK(length(descp) <= 60),
  PRIMARY KEY(process_id, stage_id));
CREATE TABLE IF NOT EXISTS wf_rules(
  process_id TEXT NOT NULL, stage_id TEXT NOT NULL,
  rule_id TEXT NOT NULL CHECK(length(rule_id) BETWEEN 1 AND 8),
  rule_name TEXT NOT NULL CHECK(length(rule_name) <= 30),
  work_category TEXT NOT NULL DEFAULT '' CHECK(length(work_category) <= 4),
  work_type TEXT NOT NULL DEFAULT '' CHECK(length(work_type) <= 4),
  sec1_code TEXT NOT NULL DEFAULT '', sec2_code TEXT NOT NULL DEFAULT '',
  enabled_flag TEXT NOT NULL DEFAULT 'Y' CHECK(enabled_flag IN ('Y','N')),
  sequence_num TEXT NOT NULL DEFAULT '' CHECK(length(sequence_num) <= 8),
  seq INTEGER NOT NULL DEFAULT 0,
  start_mm TEXT NOT NULL DEFAULT '', start_dd TEXT NOT NULL DEFAULT '', start_yy TEXT NOT NULL DEFAULT '',
  end_mm TEXT NOT NULL DEFAULT '', end_dd TEXT NOT NULL DEFAULT '', end_yy TEXT NOT NULL DEFAULT '',
  date_flag TEXT NOT NULL DEFAULT 'W', PRIMARY KEY(process_id, stage_id, rule_id),
  FOREIGN KEY(process_id, stage_id) REFERENCES wf_stages(process_id, stage_id) ON DELETE CASCADE);
CREATE TABLE IF NOT EXISTS wf_rule_nodes(
  process_id TEXT NOT NULL, stage_id TEXT NOT NULL, rule_id TEXT NOT NULL,
  list TEXT NOT NULL CHECK(list IN ('C','A')), seq INTEGER NOT NULL,
  node_type INTEGER NOT NULL, component TEXT NOT NULL DEFAULT '',
  PRIMARY KEY(process_id, stage_id, rule_id, list, seq),
  FOREIGN KEY(process_id, stage_id, rule_id) REFERENCES wf_rules(process_id, stage_id, rule_id) ON DELETE CASCADE);
CREATE TABLE IF NOT EXISTS wf_rule_node_fields(
  process_id TEXT NOT NULL, stage_id TEXT NOT NULL, rule_id TEXT NOT NULL, list TEXT NOT NULL, seq INTEGER NOT NULL,
  name TEXT NOT NULL, value TEXT NOT NULL DEFAULT '' CHECK(length(value) <= 1000),
  PRIMARY KEY(process_id, stage_id, rule_id, list, seq, name),
  FOREIGN KEY(process_id, stage_id, rule_id, list, seq) REFERENCES wf_rule_nodes(process_id, stage_id, rule_id, list, seq)
    ON DELETE CASCADE);
)SQL";
}

}  // namespace rlx
