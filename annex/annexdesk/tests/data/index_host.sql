-- A host with one application's attachment index rows: the functions of data code 27 for the
-- ATSS, ATIX and DBCT rows, and the fields they carry. The rows are added by the tests.
INSERT INTO applications VALUES ('CLAIMS', 'Claims', 'CLMSESS', 'HELP', 'ULMO', 0);
INSERT INTO workflow_fields VALUES ('DBMS_ID', 9), ('SERVER_NAME', 255), ('FILE_NAME', 255), ('DATABASE_SIZE', 10),
  ('DATABASE_FLAG', 1), ('SUSPENSE_ID', 60), ('TABLE_ID', 30), ('TABLE_KEY', 60), ('OBJECT_ID', 8),
  ('OBJECT_NAME', 255), ('RETIRED_FLAG', 1), ('ATTACHMENT_DT', 10), ('ATTACHMENT_DESC', 80),
  ('ATTACHMENT_SIZE', 10), ('WORK_CATEGORY', 4),
  ('ATSV_OTHER_KEY', 64), ('ATTACH_TABLE_IND', 1);
INSERT INTO workflow_functions VALUES ('27', '02', 'R', '27 DBCT'), ('27', '10', 'A', '27 DBCT'),
  ('27', '06', 'M', '27 ATSS'), ('27', '05', 'D', '27 ATSS'), ('27', '04', 'A', '27 ATSS'),
  ('27', '11', 'M', '27 ATIX'), ('27', '12', 'D', '27 ATIX'), ('27', '13', 'R', '27 ATSV');
