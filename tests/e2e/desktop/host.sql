-- The host of the desktop fixture: one user who may use the financials.
BEGIN;
INSERT INTO settings VALUES ('LogonMessage', 'NMSG');
-- USER1's password hash is set by the test.
INSERT INTO users(user_id, password_salt, password_hash, iterations) VALUES('USER1', X'00', X'00', 1);
INSERT INTO applications VALUES ('FIN', 'Financials', 'FINSESS', 'HELP', 'ULMO', 0);
INSERT INTO user_applications VALUES ('USER1', 'FIN');
COMMIT;
