-- A host whose catalog read (data code 27, sub-function "02") gives two rows naming data
-- databases by server and database name. The user is added by the test.
INSERT INTO applications VALUES ('CLAIMS', 'Claims', 'CLMSESS', 'HELP', 'ULMO', 0);
INSERT INTO workflow_fields VALUES ('SERVER_NAME', 255), ('DATABASE_NAME', 255);
INSERT INTO workflow_functions VALUES ('27', '02', 'R', '27 DBCT');
INSERT INTO workflow_rows VALUES
  ('27 DBCT', 'SUSF', '', 1, 5, 'SERVER_NAME', '  alpha'), ('27 DBCT', 'SUSF', '', 1, 5, 'DATABASE_NAME', 'att\d1.nsf'),
  ('27 DBCT', 'SUSF', '', 2, 5, 'SERVER_NAME', ''), ('27 DBCT', 'SUSF', '', 2, 5, 'DATABASE_NAME', ' local.nsf ');
