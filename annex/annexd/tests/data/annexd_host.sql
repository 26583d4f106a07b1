-- The host of the server program's runs: application CLAIMS, whose catalog names one database
-- of the local Notes server. The user and the user's application are added by the test.
INSERT INTO applications VALUES ('CLAIMS', 'Claims', 'CLMSESS', 'HELP', 'ULMO', 0);
INSERT INTO workflow_fields VALUES ('DBMS_ID', 9), ('SERVER_NAME', 255), ('FILE_NAME', 255), ('DATABASE_SIZE', 10);
INSERT INTO workflow_functions VALUES ('27', '02', 'R', '27 DBCT');
INSERT INTO workflow_rows VALUES
  ('27 DBCT', 'SUSF', '', 1, 5, 'DBMS_ID', 'DB01'), ('27 DBCT', 'SUSF', '', 1, 5, 'SERVER_NAME', ''),
  ('27 DBCT', 'SUSF', '', 1, 5, 'FILE_NAME', 'apps\claims1.nsf'), ('27 DBCT', 'SUSF', '', 1, 5, 'DATABASE_SIZE', '0');
