-- A host holding one application's attachment database catalog: its read function (data code
-- 27, sub-function "02") and three catalog rows, two with the same database id. The user is
-- added by the test.
INSERT INTO applications VALUES ('CLAIMS', 'Claims', 'CLMSESS', 'HELP', 'ULMO', 0);
INSERT INTO workflow_fields VALUES ('DBMS_ID', 9), ('SERVER_NAME', 255), ('FILE_NAME', 255), ('DATABASE_SIZE', 10);
INSERT INTO workflow_functions VALUES ('27', '02', 'R', '27 DBCT');
INSERT INTO workflow_rows VALUES
  ('27 DBCT', 'SUSF', '', 1, 5, 'DBMS_ID', 'DB01'), ('27 DBCT', 'SUSF', '', 1, 5, 'SERVER_NAME', '  CN=Srv1/O=Acme'),
  ('27 DBCT', 'SUSF', '', 1, 5, 'FILE_NAME', 'apps\a.nsf'), ('27 DBCT', 'SUSF', '', 1, 5, 'DATABASE_SIZE', '2048'),
  ('27 DBCT', 'SUSF', '', 2, 5, 'DBMS_ID', 'DB02'), ('27 DBCT', 'SUSF', '', 2, 5, 'SERVER_NAME', ''),
  ('27 DBCT', 'SUSF', '', 2, 5, 'FILE_NAME', 'b.nsf'), ('27 DBCT', 'SUSF', '', 2, 5, 'DATABASE_SIZE', '0'),
  ('27 DBCT', 'SUSF', '', 3, 5, 'DBMS_ID', 'DB01'), ('27 DBCT', 'SUSF', '', 3, 5, 'SERVER_NAME', ''),
  ('27 DBCT', 'SUSF', '', 3, 5, 'FILE_NAME', 'other.nsf'), ('27 DBCT', 'SUSF', '', 3, 5, 'DATABASE_SIZE', '1');
