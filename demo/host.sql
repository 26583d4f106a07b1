-- The demo host: a small, consistent host that every program runs against out of the box.
-- Built into <build>/demo/host.db by the build (target demo_host), or by hand with
--   hlhostdb host.db demo/host.sql
-- Users keep only salted password hashes. The demo users' rows below have 10,000 rounds: their
-- passwords are published, and the tests sign on to the demo many times. A row made with
-- "hlhostdb --hash <user>", and every password set through the host, has 100,000.
-- The demo accounts and their passwords are listed in docs/host-emulator.md.
BEGIN;

INSERT INTO settings VALUES ('DocTextProgram', 'DOCTEXT'), ('LogonMessage', 'NMSG');

-- Users: DEMO may use the financials and personnel, CLERK only the financials, ADMIN everything.
INSERT INTO users(user_id, password_salt, password_hash, iterations) VALUES('DEMO', X'33d3301dd6e25855423231b87cacd485', X'5861a1e7065043df7b2b1b78fb40451efb8d0f219095dfa671087fcabb8e47c4', 10000);
INSERT INTO users(user_id, password_salt, password_hash, iterations) VALUES('CLERK', X'b60d3b204db7abf7b8d4fb023eb0700b', X'f9e2315583e814831e67d4ec35b8aedabd830df3242faedaafedb1298075b52a', 10000);
INSERT INTO users(user_id, password_salt, password_hash, iterations) VALUES('ADMIN', X'bb0ffff27c4c93682df1bde60c69b47d', X'864cde37fadb98572b3c64f7dcbf588c69fed5408e52e0ce6aa3c60775f7eaea', 10000);
UPDATE users SET full_name = 'Demo User', email_user = 'demo' WHERE user_id = 'DEMO';
UPDATE users SET full_name = 'Accounts Clerk', expires_in_days = 3 WHERE user_id = 'CLERK';
UPDATE users SET full_name = 'Administrator', email_user = 'admin' WHERE user_id = 'ADMIN';

-- FIN signs on with the host session's and the application's own credentials; HR signs on to
-- its front end (front-end security), so the desktop's connection rules accept both.
INSERT INTO applications VALUES
  ('FIN', 'Financials', 'FINSESS', 'HELP', 'ULMO', 0),
  ('HR', 'Personnel', 'HRSESS', 'HELP', 'ULMO', 1),
  ('WF', 'Workflow', 'WFSESS', 'HELP', 'ULMO', 0);
INSERT INTO user_applications VALUES ('DEMO', 'FIN'), ('DEMO', 'HR'), ('CLERK', 'FIN'),
  ('ADMIN', 'FIN'), ('ADMIN', 'HR'), ('ADMIN', 'WF');

-- Messages: sign-on answers, table and document messages.
INSERT INTO host_messages VALUES
  ('SIGN01', 'INVALID PASSWORD'), ('SIGN02', 'USER ID NOT KNOWN TO THE HOST'), ('SIGN03', 'PASSWORD EXPIRED'),
  ('SIGN04', 'USER ID IS LOCKED - CONTACT SECURITY'), ('SIGN05', 'NOT AUTHORIZED FOR THIS APPLICATION'),
  ('SIGN08', 'NEW PASSWORD NOT ACCEPTED'),
  ('V0001', 'VENDOR ADDED'), ('V0002', 'VENDOR CHANGED'), ('V0003', 'ENTER A VENDOR NUMBER'),
  ('V0004', 'STATE NOT KNOWN'), ('V0005', 'ENTER AN ITEM'),
  ('D0013', 'ENTER A VENDOR NUMBER'), ('D0014', 'VENDOR NOT KNOWN'), ('D0015', 'ACCOUNT NOT KNOWN'),
  ('D0001', 'DOCUMENT SAVED'), ('D0002', 'DOCUMENT APPROVED'), ('D0003', 'DOCUMENT DELETED'),
  ('D0004', 'DOCUMENT ON HOLD'), ('D0005', 'DOCUMENT QUEUED'), ('D0006', 'DOCUMENT SCHEDULED'),
  ('D0007', 'APPROVAL REMOVED'), ('D0008', 'DOCUMENT RESTORED'), ('D0009', 'OVERRIDE APPLIED'),
  ('D0010', 'OVERRIDE REMOVED'), ('D0011', 'NO MORE DOCUMENTS'), ('D0012', 'DOCUMENT EDITED');

-- Tables: the vendor table with header and lines, its listing, screen help, message help and notes.
INSERT INTO host_tables(table_name, kind, description, ff_program) VALUES
  ('VEND', 'T', 'Vendor maintenance', ''), ('VENDLIST', 'T', 'Vendor list', ''),
  ('HELP', 'H', 'Screen help', ''), ('ULMO', 'H', 'Message explanations', ''),
  ('NOTE', 'F', 'Vendor notes', 'NOTEPROG'), ('EMP', 'T', 'Employee assignments', '');
UPDATE host_tables SET screen_lines = 10 WHERE table_name IN ('VEND', 'VENDLIST', 'EMP');
-- Rows are read and stored by the key typed into the header.
UPDATE host_tables SET key_fields = 'VEND_NUM' WHERE table_name = 'VEND';
UPDATE host_tables SET key_fields = 'EMP_NUM' WHERE table_name = 'EMP';
INSERT INTO table_fields VALUES
  ('VEND', 'VEND_NUM', 'H', 1, 10), ('VEND', 'VEND_NAME', 'H', 2, 30), ('VEND', 'STATE', 'H', 3, 2),
  ('VEND', 'REMARK_1', 'H', 4, 30), ('VEND', 'REMARK_2', 'H', 5, 30),
  ('VEND', 'ITEM', 'L', 1, 12), ('VEND', 'DESCR', 'L', 2, 30), ('VEND', 'PRICE', 'L', 3, 10),
  ('VENDLIST', 'VEND_NUM', 'H', 1, 10), ('VENDLIST', 'VEND_NAME', 'L', 1, 30), ('VENDLIST', 'VEND_ID', 'L', 2, 10),
  ('HELP', 'TOPIC', 'H', 1, 8), ('HELP', 'HELP_TEXT', 'L', 1, 78),
  ('ULMO', 'MSG_CODE', 'H', 1, 8), ('ULMO', 'HELP_TEXT', 'L', 1, 78),
  ('NOTE', 'VEND_NUM', 'H', 1, 10),
  ('EMP', 'EMP_NUM', 'H', 1, 6), ('EMP', 'EMP_NAME', 'H', 2, 30), ('EMP', 'PROJECT', 'L', 1, 8), ('EMP', 'HOURS', 'L', 2, 6);
INSERT INTO table_header_values VALUES ('VEND', 'STATE', 'CA');
INSERT INTO table_rows VALUES
  ('VEND', 1, 'V100', 'ITEM', 'PAPER'), ('VEND', 1, 'V100', 'DESCR', 'Copier paper, A4'), ('VEND', 1, 'V100', 'PRICE', '4.50'),
  ('VEND', 2, 'V100', 'ITEM', 'TONER'), ('VEND', 2, 'V100', 'DESCR', 'Toner cartridge'), ('VEND', 2, 'V100', 'PRICE', '61.00'),
  ('VEND', 3, 'V200', 'ITEM', 'CHAIR'), ('VEND', 3, 'V200', 'DESCR', 'Office chair'), ('VEND', 3, 'V200', 'PRICE', '129.00'),
  ('VENDLIST', 1, 'V100', 'VEND_ID', 'V100'), ('VENDLIST', 1, 'V100', 'VEND_NAME', 'Acme Office Supply'),
  ('VENDLIST', 2, 'V200', 'VEND_ID', 'V200'), ('VENDLIST', 2, 'V200', 'VEND_NAME', 'Westside Furniture'),
  ('EMP', 1, 'E001', 'PROJECT', 'LEDGER'), ('EMP', 1, 'E001', 'HOURS', '32'),
  ('EMP', 2, 'E001', 'PROJECT', 'AUDIT'), ('EMP', 2, 'E001', 'HOURS', '8'),
  ('EMP', 3, 'E002', 'PROJECT', 'PAYROLL'), ('EMP', 3, 'E002', 'HOURS', '40');
INSERT INTO table_actions VALUES
  ('VEND', 1001, 0, NULL, 0), ('VEND', 1004, 0, NULL, 0), ('VEND', 1011, 0, NULL, 1), ('VEND', 1014, 0, NULL, 1),
  ('VEND', 1045, 72, 'VENDLIST', 0), ('VENDLIST', 1001, 0, NULL, 0), ('VENDLIST', 1008, 110, NULL, 0),
  ('EMP', 1001, 0, NULL, 0), ('EMP', 1011, 0, NULL, 1);
-- The vendor window's menu: the vendor list in a second window, and a refresh of the window.
INSERT INTO table_actions VALUES ('VEND', 1046, 72, 'VENDLIST', 0), ('VEND', 1005, 110, NULL, 0);
INSERT INTO table_action_messages VALUES ('VEND', 1011, 1, 'V0002'), ('VEND', 1014, 1, 'V0002');
-- Conditional messages: reading VEND without a vendor number, storing with an unknown state or a
-- stored line without an item is refused with a message.
INSERT INTO table_action_checks VALUES
  ('VEND', 1001, 1, 'VEND_NUM', 'H', 'B', '', 'V0003'),
  ('VEND', 1011, 1, 'STATE', 'H', 'U', 'STATE', 'V0004'), ('VEND', 1011, 2, 'ITEM', 'L', 'B', '', 'V0005'),
  ('VEND', 1014, 1, 'STATE', 'H', 'U', 'STATE', 'V0004'), ('VEND', 1014, 2, 'ITEM', 'L', 'B', '', 'V0005');
INSERT INTO help_texts VALUES
  ('HELP', 'VEND', 1, 'Vendor maintenance: enter a vendor number and press Enter.'),
  ('HELP', 'VEND', 2, 'Change the lines and choose Store to keep them.'),
  ('HELP', 'INV', 1, 'Invoice: the header names the vendor, each line one amount.'),
  ('ULMO', 'V0003', 1, 'A vendor number is required before the table can be read.'),
  ('ULMO', 'D0011', 1, 'There is no further document of this type.'),
  ('ULMO', 'D0014', 1, 'The vendor number is not on the vendor file: choose Find Code to pick one.');
INSERT INTO free_form_texts VALUES ('NOTE', 'V100', 1, 'Preferred supplier for paper.'), ('NOTE', 'V100', 2, 'Net 30 days.');

-- A transaction-listing module: vendor transactions, listed by type and system id (the key) and
-- selected by vendor and state.
INSERT INTO host_tables(table_name, kind, description) VALUES ('VTRN', 'T', 'Vendor transactions');
INSERT INTO table_fields VALUES ('VTRN', 'XKM_TRANS_TYPE', 'L', 1, 4), ('VTRN', 'XKM_TRANS_SYSTEM_ID', 'L', 2, 12),
  ('VTRN', 'VEND_NUM', 'L', 3, 10), ('VTRN', 'STATE', 'L', 4, 2);
INSERT INTO table_rows VALUES
  ('VTRN', 1, '', 'XKM_TRANS_TYPE', 'VEND'), ('VTRN', 1, '', 'XKM_TRANS_SYSTEM_ID', '000000000001'),
  ('VTRN', 1, '', 'VEND_NUM', 'V100'), ('VTRN', 1, '', 'STATE', 'CA'),
  ('VTRN', 2, '', 'XKM_TRANS_TYPE', 'VEND'), ('VTRN', 2, '', 'XKM_TRANS_SYSTEM_ID', '000000000002'),
  ('VTRN', 2, '', 'VEND_NUM', 'V200'), ('VTRN', 2, '', 'STATE', 'NY'),
  ('VTRN', 3, '', 'XKM_TRANS_TYPE', 'PAYM'), ('VTRN', 3, '', 'XKM_TRANS_SYSTEM_ID', '000000000003'),
  ('VTRN', 3, '', 'VEND_NUM', 'V100'), ('VTRN', 3, '', 'STATE', 'CA');

-- Vendor payments: a payment transaction read by its system id (window PAYM), and the payment
-- transaction listing (SUSE) that lists them by type and system id.
INSERT INTO host_tables(table_name, kind, description, key_fields) VALUES
  ('PAYM', 'T', 'Vendor payments', 'XKM_TRANS_SYSTEM_ID'), ('SUSE', 'T', 'Payment transactions', '');
INSERT INTO table_fields VALUES
  ('PAYM', 'XKM_TRANS_SYSTEM_ID', 'H', 1, 12), ('PAYM', 'VEND_NUM', 'H', 2, 10), ('PAYM', 'PAY_AMT', 'H', 3, 10),
  ('SUSE', 'XKM_TRANS_TYPE', 'L', 1, 4), ('SUSE', 'XKM_TRANS_SYSTEM_ID', 'L', 2, 12),
  ('SUSE', 'VEND_NUM', 'L', 3, 10), ('SUSE', 'STATE', 'L', 4, 2);
INSERT INTO table_actions VALUES ('PAYM', 1001, 0, NULL, 0);
INSERT INTO table_rows VALUES
  ('SUSE', 1, '', 'XKM_TRANS_TYPE', 'PAYM'), ('SUSE', 1, '', 'XKM_TRANS_SYSTEM_ID', '000000000003'),
  ('SUSE', 1, '', 'VEND_NUM', 'V100'), ('SUSE', 1, '', 'STATE', 'CA'),
  ('SUSE', 2, '', 'XKM_TRANS_TYPE', 'PAYM'), ('SUSE', 2, '', 'XKM_TRANS_SYSTEM_ID', '000000000004'),
  ('SUSE', 2, '', 'VEND_NUM', 'V200'), ('SUSE', 2, '', 'STATE', 'NY');

-- Vendor items: the lines a vendor supplies, shown in a grid (five for V100), with the date of the
-- next delivery kept in three fields (day, month, year).
INSERT INTO host_tables(table_name, kind, description, screen_lines, key_fields) VALUES ('VITM', 'T', 'Vendor items', 10, 'VEND_NUM');
INSERT INTO table_fields VALUES
  ('VITM', 'VEND_NUM', 'H', 1, 10), ('VITM', 'ITEM', 'L', 1, 12), ('VITM', 'DESCR', 'L', 2, 30),
  ('VITM', 'DUE_D', 'L', 3, 2), ('VITM', 'DUE_M', 'L', 4, 2), ('VITM', 'DUE_Y', 'L', 5, 2), ('VITM', 'PRICE', 'L', 6, 10);
INSERT INTO table_rows VALUES
  ('VITM', 1, 'V100', 'ITEM', 'PAPER'), ('VITM', 1, 'V100', 'DESCR', 'Copier paper, A4'), ('VITM', 1, 'V100', 'PRICE', '4.50'),
  ('VITM', 1, 'V100', 'DUE_D', '15'), ('VITM', 1, 'V100', 'DUE_M', '06'), ('VITM', 1, 'V100', 'DUE_Y', '27'),
  ('VITM', 2, 'V100', 'ITEM', 'TONER'), ('VITM', 2, 'V100', 'DESCR', 'Toner cartridge'), ('VITM', 2, 'V100', 'PRICE', '61.00'),
  ('VITM', 3, 'V100', 'ITEM', 'STAPLER'), ('VITM', 3, 'V100', 'DESCR', '  Desk stapler  '), ('VITM', 3, 'V100', 'PRICE', '12.00'),
  ('VITM', 4, 'V100', 'ITEM', 'INK'), ('VITM', 4, 'V100', 'DESCR', 'Ink, black'), ('VITM', 4, 'V100', 'PRICE', '9.90'),
  ('VITM', 5, 'V100', 'ITEM', 'PENS'), ('VITM', 5, 'V100', 'DESCR', 'Pens, blue'), ('VITM', 5, 'V100', 'PRICE', '3.20'),
  ('VITM', 6, 'V200', 'ITEM', 'CHAIR'), ('VITM', 6, 'V200', 'DESCR', 'Office chair'), ('VITM', 6, 'V200', 'PRICE', '129.00');
INSERT INTO table_actions VALUES ('VITM', 1001, 0, NULL, 0), ('VITM', 1011, 0, NULL, 1);
INSERT INTO table_action_messages VALUES ('VITM', 1011, 1, 'V0002');
INSERT INTO table_action_checks VALUES
  ('VITM', 1001, 1, 'VEND_NUM', 'H', 'B', '', 'V0003'), ('VITM', 1011, 1, 'ITEM', 'L', 'B', '', 'V0005');

-- Documents: invoices with a header and detail lines, and the requests of the document window.
INSERT INTO document_components VALUES ('INV', 'DOCH', 1), ('INV', 'DOCD', 2), ('BT', 'BATH', 1);
INSERT INTO document_fields VALUES
  ('INV', 'DOCH', 'VEND_NUM', 'C', 10), ('INV', 'DOCH', 'INV_DATE', 'C', 8), ('INV', 'DOCH', 'TOTAL', 'C', 12),
  ('INV', 'DOCD', 'LINE_AMT', 'L', 12), ('INV', 'DOCD', 'DESCR', 'L', 30), ('INV', 'DOCD', 'ACCOUNT', 'L', 8),
  ('BT', 'BATH', 'BATCH_DATE', 'C', 8), ('BT', 'BATH', 'DOC_COUNT', 'C', 4);
-- A batch ticket (batch BT AP 000001) holding invoice 4.
INSERT INTO documents VALUES
  ('|||INV|AP|00000001|', 'INV', 'SAVED', 'W', 0),
  ('|||INV|AP|00000002|', 'INV', 'ACCPT', 'R', 1),
  ('|||INV|AP|00000003|', 'INV', 'HOLD', 'W', 0),
  ('BT|AP|000001||||', 'BT', 'OPEN', 'W', 0),
  ('BT|AP|000001|INV|AP|00000004|', 'INV', 'SAVED', 'W', 0);
INSERT INTO document_lines VALUES
  ('|||INV|AP|00000001|', 'DOCD', 1), ('|||INV|AP|00000001|', 'DOCD', 2),
  ('|||INV|AP|00000002|', 'DOCD', 1), ('|||INV|AP|00000003|', 'DOCD', 1),
  ('BT|AP|000001|INV|AP|00000004|', 'DOCD', 1);
INSERT INTO document_values VALUES
  ('|||INV|AP|00000001|', 'DOCH', 0, 'VEND_NUM', 'V100'), ('|||INV|AP|00000001|', 'DOCH', 0, 'INV_DATE', '20261201'),
  ('|||INV|AP|00000001|', 'DOCH', 0, 'TOTAL', '65.50'),
  ('|||INV|AP|00000001|', 'DOCD', 1, 'LINE_AMT', '4.50'), ('|||INV|AP|00000001|', 'DOCD', 1, 'DESCR', 'Copier paper'),
  ('|||INV|AP|00000001|', 'DOCD', 1, 'ACCOUNT', '6100'),
  ('|||INV|AP|00000001|', 'DOCD', 2, 'LINE_AMT', '61.00'), ('|||INV|AP|00000001|', 'DOCD', 2, 'DESCR', 'Toner'),
  ('|||INV|AP|00000001|', 'DOCD', 2, 'ACCOUNT', '6100'),
  ('|||INV|AP|00000002|', 'DOCH', 0, 'VEND_NUM', 'V200'), ('|||INV|AP|00000002|', 'DOCH', 0, 'TOTAL', '129.00'),
  ('|||INV|AP|00000002|', 'DOCD', 1, 'LINE_AMT', '129.00'), ('|||INV|AP|00000002|', 'DOCD', 1, 'DESCR', 'Office chair'),
  ('|||INV|AP|00000003|', 'DOCH', 0, 'VEND_NUM', 'V100'), ('|||INV|AP|00000003|', 'DOCD', 1, 'LINE_AMT', '9.00'),
  ('|||INV|AP|00000003|', 'DOCD', 1, 'ACCOUNT', '9999'),
  ('BT|AP|000001||||', 'BATH', 0, 'BATCH_DATE', '20261214'), ('BT|AP|000001||||', 'BATH', 0, 'DOC_COUNT', '1'),
  ('BT|AP|000001|INV|AP|00000004|', 'DOCH', 0, 'VEND_NUM', 'V200'),
  ('BT|AP|000001|INV|AP|00000004|', 'DOCH', 0, 'TOTAL', '45.00'),
  ('BT|AP|000001|INV|AP|00000004|', 'DOCD', 1, 'LINE_AMT', '45.00'),
  ('BT|AP|000001|INV|AP|00000004|', 'DOCD', 1, 'DESCR', 'Desk lamp');
INSERT INTO document_requests VALUES
  (1, 'none', NULL, NULL, NULL), (4, 'next', NULL, NULL, 'D0011'), (5, 'previous', NULL, NULL, 'D0011'),
  (32, 'status', 'ACCPT', 'R', 'D0002'), (33, 'copy', NULL, NULL, NULL), (35, 'status', 'DELET', 'R', 'D0003'),
  (36, 'none', NULL, NULL, NULL), (37, 'status', 'EDIT', 'W', 'D0012'), (39, 'none', NULL, NULL, NULL),
  (41, 'status', 'HOLD', 'W', 'D0004'), (42, 'none', NULL, NULL, NULL), (44, 'status', NULL, NULL, 'D0009'),
  (45, 'status', NULL, NULL, 'D0010'), (48, 'status', 'QUEUE', 'R', 'D0005'), (49, 'status', 'RUN', 'R', 'D0005'),
  (52, 'status', 'SCHED', 'R', 'D0006'), (53, 'none', NULL, NULL, NULL), (55, 'status', 'SAVED', 'W', 'D0007'),
  (57, 'status', 'SAVED', 'W', 'D0008'), (58, 'none', NULL, NULL, NULL), (59, 'store', 'SAVED', 'W', 'D0001'),
  (60, 'next', NULL, NULL, 'D0011'), (61, 'previous', NULL, NULL, 'D0011');
-- Conditional messages of the invoice's store (59) and approval (32): a blank or unknown vendor is
-- refused on the document, an unknown account on its line (invoice 3's line has account 9999).
INSERT INTO document_request_checks VALUES
  (59, 1, 'INV', 'DOCH', 'VEND_NUM', 'C', 'B', '', 'D0013'), (59, 2, 'INV', 'DOCH', 'VEND_NUM', 'C', 'U', 'VENDOR', 'D0014'),
  (59, 3, 'INV', 'DOCD', 'ACCOUNT', 'L', 'U', 'ACCOUNT', 'D0015'),
  (32, 1, 'INV', 'DOCH', 'VEND_NUM', 'C', 'B', '', 'D0013'), (32, 2, 'INV', 'DOCD', 'ACCOUNT', 'L', 'U', 'ACCOUNT', 'D0015');

-- The suspense file: one entry per stored invoice.
INSERT INTO suspense_map VALUES
  ('BATCH_TYPE', 0, 4, 1), ('BATCH_AGENCY', 4, 4, 2), ('BATCH_NUMBER', 8, 6, 3),
  ('DOC_TYPE', 14, 4, 4), ('DOC_AGENCY', 18, 4, 5), ('DOC_NUMBER', 22, 12, 6),
  ('STATUS', 34, 5, 0), ('VEND_NUM', 39, 10, 0), ('TOTAL', 49, 12, 0), ('FPROCESS_CENTURY', 61, 2, 0),
  ('FPROCESS_DATE', 63, 6, 0);
INSERT INTO suspense VALUES
  (1, '|||INV|AP|00000001|', '', 'ORG1'), (2, '|||INV|AP|00000002|', '', 'ORG1'), (3, '|||INV|AP|00000003|', '', 'ORG2'),
  (4, 'BT|AP|000001|INV|AP|00000004|', 'BT|AP|000001', 'ORG1');
INSERT INTO suspense_values VALUES
  (1, 'DOC_TYPE', 'INV'), (1, 'DOC_AGENCY', 'AP'), (1, 'DOC_NUMBER', '00000001'), (1, 'STATUS', 'SAVED'),
  (1, 'VEND_NUM', 'V100'), (1, 'TOTAL', '65.50'),
  (2, 'DOC_TYPE', 'INV'), (2, 'DOC_AGENCY', 'AP'), (2, 'DOC_NUMBER', '00000002'), (2, 'STATUS', 'ACCPT'),
  (2, 'VEND_NUM', 'V200'), (2, 'TOTAL', '129.00'),
  (3, 'DOC_TYPE', 'INV'), (3, 'DOC_AGENCY', 'AP'), (3, 'DOC_NUMBER', '00000003'), (3, 'STATUS', 'HOLD'),
  (3, 'VEND_NUM', 'V100'), (3, 'TOTAL', '9.00'),
  (4, 'BATCH_TYPE', 'BT'), (4, 'BATCH_AGENCY', 'AP'), (4, 'BATCH_NUMBER', '000001'),
  (4, 'DOC_TYPE', 'INV'), (4, 'DOC_AGENCY', 'AP'), (4, 'DOC_NUMBER', '00000004'), (4, 'STATUS', 'SAVED'),
  (4, 'VEND_NUM', 'V200'), (4, 'TOTAL', '45.00');
INSERT INTO suspense_messages VALUES (3, 1, 'D0004');
-- Listing actions the host carries out on listed entries: approval (code 12) approves them all,
-- but is refused for an entry on hold; other action codes are not available on the demo host.
INSERT INTO suspense_actions VALUES ('12', 'APPRV', 'HOLD', 'LST0012');
INSERT INTO host_messages VALUES ('LST0012', 'DOCUMENT ON HOLD CANNOT BE APPROVED; NOTHING WAS CHANGED');

-- The workflow's setup tables that the rule designer's navigator opens in table windows: the
-- workers and the workgroups.
INSERT INTO host_tables(table_name, kind, description, ff_program, screen_lines) VALUES
  ('STAB', 'T', 'Workers', '', 10), ('WGWK', 'T', 'Workgroups', '', 10);
INSERT INTO table_fields VALUES
  ('STAB', 'SEC_USERID', 'L', 1, 8), ('STAB', 'USER_LASTNAME', 'L', 2, 20), ('STAB', 'USER_FIRSTNAME', 'L', 3, 20),
  ('WGWK', 'WORKGROUP_ID', 'L', 1, 8), ('WGWK', 'WORKER_ID', 'L', 2, 8);
INSERT INTO table_rows VALUES
  ('STAB', 1, '', 'SEC_USERID', 'DEMO'), ('STAB', 1, '', 'USER_LASTNAME', 'User'), ('STAB', 1, '', 'USER_FIRSTNAME', 'Demo'),
  ('STAB', 2, '', 'SEC_USERID', 'CLERK'), ('STAB', 2, '', 'USER_LASTNAME', 'Clerk'), ('STAB', 2, '', 'USER_FIRSTNAME', 'Accounts'),
  ('WGWK', 1, '', 'WORKGROUP_ID', 'APTEAM'), ('WGWK', 1, '', 'WORKER_ID', 'DEMO'),
  ('WGWK', 2, '', 'WORKGROUP_ID', 'APTEAM'), ('WGWK', 2, '', 'WORKER_ID', 'CLERK');
INSERT INTO table_actions VALUES ('STAB', 1001, 0, NULL, 0), ('WGWK', 1001, 0, NULL, 0);

-- Workflow: work units of the invoices in workflow, their comments, and the rows the rule designer,
-- its destination lookups and the message server read by data code.
INSERT INTO work_units VALUES ('INVAP00000002', 'APPR', '|||INV|AP|00000002|', 'OPEN', 'DEMO'),
  ('INVAP00000003', 'APPR', '|||INV|AP|00000003|', 'OPEN', 'CLERK');
INSERT INTO workflow_fields VALUES
  ('WORK_CATEGORY', 4), ('WORK_TYPE', 4), ('CATEGORY_DESC', 40), ('TEXT', 78),
  ('WORKGROUP_ID', 8), ('WORKER_ID', 8), ('WORKER_LASTNAME', 20), ('WORKER_FIRSTNAME', 20),
  ('WORK_VARIABLE', 30), ('SEC_SUBORG1', 4), ('SEC_SUBORG2', 4), ('USER_ID', 8), ('LAST_NAME', 20),
  ('FIRST_NAME', 20), ('SEC_USERID', 8), ('USER_LASTNAME', 20), ('USER_FIRSTNAME', 20),
  ('FIELD_NAME', 30), ('FIELD_LOC', 10), ('STAGE_ID', 8), ('STAGE_NAME', 40), ('PROCESS_ID', 8),
  ('PROCESS_NAME', 40), ('MSG_ID', 8), ('MSG_SUBJECT', 60), ('MSG_TEXT', 78), ('SUBJECT_ID', 8);
-- Work categories (3); workgroups (5, "01"); work variables (6, "01") and transaction fields
-- (24, "02") by work category and type; workers (7: "01" by user id, "03" and "07" by organisation,
-- "05" by last name); message templates (13, "02"); stages (25, "01"); processes (26, "01").
INSERT INTO workflow_functions VALUES ('5', '01', 'R', '5 WGWK'), ('6', '01', 'R', '6 WVAR'), ('7', '01', 'R', '7 STAB'),
  ('7', '03', 'R', '7 USC'), ('7', '05', 'R', '7 UTAB'), ('7', '07', 'R', '7 USC'), ('24', '02', 'R', '24 DCLM'),
  ('25', '01', 'R', '25 WSTG'), ('26', '01', 'R', '26 WPRO');
INSERT INTO workflow_rows VALUES
  ('3', '', '', 1, 5, 'WORK_CATEGORY', 'APPR'), ('3', '', '', 1, 5, 'CATEGORY_DESC', 'Invoice approval'),
  ('3', '', '', 2, 5, 'WORK_CATEGORY', 'PAYM'), ('3', '', '', 2, 5, 'CATEGORY_DESC', 'Payment release'),
  ('5 WGWK', '', '', 1, 5, 'WORKGROUP_ID', 'APTEAM'), ('5 WGWK', '', '', 1, 5, 'WORKER_ID', 'DEMO'),
  ('5 WGWK', '', '', 1, 5, 'WORKER_LASTNAME', 'User'), ('5 WGWK', '', '', 1, 5, 'WORKER_FIRSTNAME', 'Demo'),
  ('5 WGWK', '', '', 2, 5, 'WORKGROUP_ID', 'APTEAM'), ('5 WGWK', '', '', 2, 5, 'WORKER_ID', 'CLERK'),
  ('5 WGWK', '', '', 2, 5, 'WORKER_LASTNAME', 'Clerk'), ('5 WGWK', '', '', 2, 5, 'WORKER_FIRSTNAME', 'Accounts'),
  ('6 WVAR', 'APPR', 'INV', 1, 5, 'WORK_VARIABLE', 'INVOICE_TOTAL'),
  ('6 WVAR', 'APPR', 'INV', 2, 5, 'WORK_VARIABLE', 'VENDOR_NUMBER'),
  ('7 STAB', '', '', 1, 5, 'SEC_USERID', 'DEMO'), ('7 STAB', '', '', 1, 5, 'USER_LASTNAME', 'User'),
  ('7 STAB', '', '', 1, 5, 'USER_FIRSTNAME', 'Demo'),
  ('7 STAB', '', '', 2, 5, 'SEC_USERID', 'CLERK'), ('7 STAB', '', '', 2, 5, 'USER_LASTNAME', 'Clerk'),
  ('7 STAB', '', '', 2, 5, 'USER_FIRSTNAME', 'Accounts'),
  ('7 USC', '', '', 1, 5, 'SEC_SUBORG1', 'ORG1'), ('7 USC', '', '', 1, 5, 'SEC_SUBORG2', 'AP'),
  ('7 USC', '', '', 1, 5, 'USER_ID', 'DEMO'), ('7 USC', '', '', 1, 5, 'LAST_NAME', 'User'),
  ('7 USC', '', '', 1, 5, 'FIRST_NAME', 'Demo'),
  ('7 UTAB', '', '', 1, 5, 'USER_ID', 'CLERK'), ('7 UTAB', '', '', 1, 5, 'LAST_NAME', 'Clerk'),
  ('7 UTAB', '', '', 1, 5, 'FIRST_NAME', 'Accounts'),
  ('13 WMSG', '', '', 1, 5, 'MSG_ID', 'M0001'), ('13 WMSG', '', '', 1, 5, 'MSG_SUBJECT', 'Invoice waiting for approval'),
  ('13 WMSG', '', '', 1, 5, 'MSG_TEXT', 'An invoice over 100.00 waits for your approval.'),
  ('20 WAMS', '', '', 1, 5, 'SUBJECT_ID', 'S0001'), ('20 WAMS', '', '', 1, 5, 'MSG_SUBJECT', 'Approval needed'),
  ('20 WAMT', '', '', 1, 5, 'MSG_ID', 'T0001'), ('20 WAMT', '', '', 1, 5, 'MSG_TEXT', 'Please approve the attached invoice.'),
  ('24 DCLM', 'APPR', 'INV', 1, 5, 'FIELD_NAME', 'TOTAL'), ('24 DCLM', 'APPR', 'INV', 1, 5, 'FIELD_LOC', 'DOCH'),
  ('24 DCLM', 'APPR', 'INV', 2, 5, 'FIELD_NAME', 'VEND_NUM'), ('24 DCLM', 'APPR', 'INV', 2, 5, 'FIELD_LOC', 'DOCH'),
  ('25 WSTG', '', '', 1, 5, 'STAGE_ID', 'S0001'), ('25 WSTG', '', '', 1, 5, 'STAGE_NAME', 'Manager approval'),
  ('25 WSTG', '', '', 1, 5, 'PROCESS_ID', 'P0001'),
  ('26 WPRO', '', '', 1, 5, 'PROCESS_ID', 'P0001'), ('26 WPRO', '', '', 1, 5, 'PROCESS_NAME', 'Invoice approval'),
  ('COMMENTS', '|||INV|AP|00000002|', '', 1, 5, 'TEXT', 'Checked against the purchase order.');

-- The attachment database catalog that the attachments server reads (data code 27, table "SUSF",
-- sub-function "02"): the two Notes databases of the attachments demo.
INSERT INTO workflow_fields VALUES ('DBMS_ID', 9), ('SERVER_NAME', 255), ('FILE_NAME', 255), ('DATABASE_SIZE', 10);
-- The rule designer's reads of action subjects and texts (20, "02" and "04") and of message
-- templates (13, "02") send one record naming the message: they read, never replace.
INSERT INTO workflow_functions VALUES ('27', '02', 'R', '27 DBCT'), ('20', '02', 'R', '20 WAMS'), ('20', '04', 'R', '20 WAMT'),
  ('13', '02', 'R', '13 WMSG');
INSERT INTO workflow_rows VALUES
  ('27 DBCT', 'SUSF', '', 1, 5, 'DBMS_ID', 'DB01'), ('27 DBCT', 'SUSF', '', 1, 5, 'SERVER_NAME', ''),
  ('27 DBCT', 'SUSF', '', 1, 5, 'FILE_NAME', 'apps\claims1.nsf'), ('27 DBCT', 'SUSF', '', 1, 5, 'DATABASE_SIZE', '2048'),
  ('27 DBCT', 'SUSF', '', 2, 5, 'DBMS_ID', 'DB02'), ('27 DBCT', 'SUSF', '', 2, 5, 'SERVER_NAME', ''),
  ('27 DBCT', 'SUSF', '', 2, 5, 'FILE_NAME', 'apps\claims2.nsf'), ('27 DBCT', 'SUSF', '', 2, 5, 'DATABASE_SIZE', '0');

-- The attachment index rows of FIN (data code 27, key "SUSF"): ATSS rows of suspense documents and
-- ATIX rows of table rows; a non-blank RETIRED_FLAG marks a row for archival ("C", "M") or
-- purging ("P"). Reads of marked rows ("06", "11"), deletes of marked rows ("05", "12"), restored
-- rows ("04") and new catalog databases ("10").
INSERT INTO workflow_fields VALUES ('DATABASE_FLAG', 1), ('SUSPENSE_ID', 60), ('TABLE_ID', 30), ('TABLE_KEY', 60),
  ('OBJECT_ID', 8), ('OBJECT_NAME', 255), ('RETIRED_FLAG', 1), ('ATTACHMENT_DT', 10), ('ATTACHMENT_DESC', 80),
  ('ATTACHMENT_SIZE', 10);
INSERT INTO workflow_functions VALUES ('27', '06', 'M', '27 ATSS'), ('27', '05', 'D', '27 ATSS'),
  ('27', '04', 'A', '27 ATSS'), ('27', '11', 'M', '27 ATIX'), ('27', '12', 'D', '27 ATIX'), ('27', '10', 'A', '27 DBCT');
INSERT INTO workflow_rows VALUES
  ('27 ATSS', 'SUSF', '', 1, 5, 'SUSPENSE_ID', '|||INV|AP|00000002|'), ('27 ATSS', 'SUSF', '', 1, 5, 'DBMS_ID', 'DB01'),
  ('27 ATSS', 'SUSF', '', 1, 5, 'OBJECT_ID', '00000001'), ('27 ATSS', 'SUSF', '', 1, 5, 'OBJECT_NAME', 'scan.pdf'),
  ('27 ATSS', 'SUSF', '', 1, 5, 'RETIRED_FLAG', 'C'), ('27 ATSS', 'SUSF', '', 1, 5, 'ATTACHMENT_DT', '2026-11-02'),
  ('27 ATSS', 'SUSF', '', 1, 5, 'ATTACHMENT_DESC', 'Scanned invoice'), ('27 ATSS', 'SUSF', '', 1, 5, 'ATTACHMENT_SIZE', '120'),
  ('27 ATSS', 'SUSF', '', 1, 5, 'WORK_CATEGORY', 'APPR'),
  ('27 ATSS', 'SUSF', '', 2, 5, 'SUSPENSE_ID', '|||INV|AP|00000002|'), ('27 ATSS', 'SUSF', '', 2, 5, 'DBMS_ID', 'DB01'),
  ('27 ATSS', 'SUSF', '', 2, 5, 'OBJECT_ID', '00000002'), ('27 ATSS', 'SUSF', '', 2, 5, 'OBJECT_NAME', 'memo.txt'),
  ('27 ATSS', 'SUSF', '', 2, 5, 'RETIRED_FLAG', ''), ('27 ATSS', 'SUSF', '', 2, 5, 'ATTACHMENT_DT', '2026-11-03'),
  ('27 ATSS', 'SUSF', '', 2, 5, 'ATTACHMENT_DESC', 'Approval memo'), ('27 ATSS', 'SUSF', '', 2, 5, 'ATTACHMENT_SIZE', '4'),
  ('27 ATSS', 'SUSF', '', 2, 5, 'WORK_CATEGORY', 'APPR'),
  ('27 ATIX', 'SUSF', '', 1, 5, 'TABLE_ID', 'VEND'), ('27 ATIX', 'SUSF', '', 1, 5, 'TABLE_KEY', 'V100'),
  ('27 ATIX', 'SUSF', '', 1, 5, 'DBMS_ID', 'DB02'), ('27 ATIX', 'SUSF', '', 1, 5, 'OBJECT_ID', '00000003'),
  ('27 ATIX', 'SUSF', '', 1, 5, 'OBJECT_NAME', 'w9.pdf'), ('27 ATIX', 'SUSF', '', 1, 5, 'RETIRED_FLAG', 'P'),
  ('27 ATIX', 'SUSF', '', 1, 5, 'ATTACHMENT_DT', '2019-01-15'), ('27 ATIX', 'SUSF', '', 1, 5, 'ATTACHMENT_DESC', 'Old tax form'),
  ('27 ATIX', 'SUSF', '', 1, 5, 'ATTACHMENT_SIZE', '80'), ('27 ATIX', 'SUSF', '', 1, 5, 'WORK_CATEGORY', 'APPR');

-- The attachment link rows of FIN (ATSV, sub-function "13") that the audits read: one row per link
-- of a suspense document ("A", key SUSPENSE_ID) or a table row ("X", TABLE_ID in four characters
-- then TABLE_KEY) to an attachment, listed here out of order. 00000002 has two links; 00000005 is
-- linked from an unmarked ATSS row of invoice 1 whose attachment was never stored.
INSERT INTO workflow_fields VALUES ('ATSV_OTHER_KEY', 64), ('ATTACH_TABLE_IND', 1);
INSERT INTO workflow_functions VALUES ('27', '13', 'R', '27 ATSV');
INSERT INTO workflow_rows VALUES
  ('27 ATSV', 'SUSF', '', 1, 5, 'OBJECT_ID', '00000005'), ('27 ATSV', 'SUSF', '', 1, 5, 'DBMS_ID', 'DB01'),
  ('27 ATSV', 'SUSF', '', 1, 5, 'ATSV_OTHER_KEY', '|||INV|AP|00000001|'), ('27 ATSV', 'SUSF', '', 1, 5, 'ATTACH_TABLE_IND', 'A'),
  ('27 ATSV', 'SUSF', '', 2, 5, 'OBJECT_ID', '00000002'), ('27 ATSV', 'SUSF', '', 2, 5, 'DBMS_ID', 'DB01'),
  ('27 ATSV', 'SUSF', '', 2, 5, 'ATSV_OTHER_KEY', '|||INV|AP|00000002|'), ('27 ATSV', 'SUSF', '', 2, 5, 'ATTACH_TABLE_IND', 'A'),
  ('27 ATSV', 'SUSF', '', 3, 5, 'OBJECT_ID', '00000003'), ('27 ATSV', 'SUSF', '', 3, 5, 'DBMS_ID', 'DB02'),
  ('27 ATSV', 'SUSF', '', 3, 5, 'ATSV_OTHER_KEY', 'VENDV100'), ('27 ATSV', 'SUSF', '', 3, 5, 'ATTACH_TABLE_IND', 'X'),
  ('27 ATSV', 'SUSF', '', 4, 5, 'OBJECT_ID', '00000002'), ('27 ATSV', 'SUSF', '', 4, 5, 'DBMS_ID', 'DB01'),
  ('27 ATSV', 'SUSF', '', 4, 5, 'ATSV_OTHER_KEY', 'VENDV200'), ('27 ATSV', 'SUSF', '', 4, 5, 'ATTACH_TABLE_IND', 'X'),
  ('27 ATSS', 'SUSF', '', 3, 5, 'SUSPENSE_ID', '|||INV|AP|00000001|'), ('27 ATSS', 'SUSF', '', 3, 5, 'DBMS_ID', 'DB01'),
  ('27 ATSS', 'SUSF', '', 3, 5, 'OBJECT_ID', '00000005'), ('27 ATSS', 'SUSF', '', 3, 5, 'OBJECT_NAME', 'draft.txt'),
  ('27 ATSS', 'SUSF', '', 3, 5, 'RETIRED_FLAG', ''), ('27 ATSS', 'SUSF', '', 3, 5, 'ATTACHMENT_DT', '2026-11-04'),
  ('27 ATSS', 'SUSF', '', 3, 5, 'ATTACHMENT_DESC', 'Draft'), ('27 ATSS', 'SUSF', '', 3, 5, 'ATTACHMENT_SIZE', '2'),
  ('27 ATSS', 'SUSF', '', 3, 5, 'WORK_CATEGORY', 'APPR');

-- Reference data and document texts.
INSERT INTO code_tables VALUES
  ('STATE', 'CA', 'STATE_NAME', 'CALIFORNIA'), ('STATE', 'NY', 'STATE_NAME', 'NEW YORK'),
  ('STATE', 'TX', 'STATE_NAME', 'TEXAS'),
  ('VENDOR', 'V100', 'VEND_NAME', 'Acme Office Supply'), ('VENDOR', 'V200', 'VEND_NAME', 'Westside Furniture'),
  ('VEND', 'V100', 'VEND_NAME', 'Acme Office Supply'), ('VEND', 'V200', 'VEND_NAME', 'Westside Furniture'),
  ('ACCOUNT', '6100', 'ACCT_NAME', 'Office supplies'),
  ('ATTCHTBL', 'VEND', 'OPEN', 'Y');
-- Attachments: two stored with invoice 2, one added to invoice 1 but never stored.
INSERT INTO attachments VALUES ('D', '|||INV|AP|00000002|', 1, 'scan.pdf', 1), ('D', '|||INV|AP|00000002|', 2, 'memo.txt', 1),
  ('D', '|||INV|AP|00000001|', 1, 'draft.txt', 0);
INSERT INTO document_text_index VALUES ('INV', 'AP', '00000001');

COMMIT;

-- Document texts: invoice 1 has text (its header's text flag is set and the text service's index
-- names it); the text itself is kept by the text table INVTEXT, one 60-character line per row,
-- read and stored by the invoice number (actions 1014 and 1011 of the text editor).
INSERT INTO document_fields VALUES ('INV', 'DOCH', 'TEXT_FLAG', 'C', 1);
INSERT INTO document_values VALUES ('|||INV|AP|00000001|', 'DOCH', 0, 'TEXT_FLAG', 'Y');
INSERT INTO host_tables(table_name, kind, description, screen_lines, key_fields) VALUES ('INVTEXT', 'T', 'Invoice text', 13, 'DOC_NUM');
INSERT INTO table_fields VALUES ('INVTEXT', 'DOC_NUM', 'H', 1, 11), ('INVTEXT', 'TEXT_LINE', 'L', 1, 60);
INSERT INTO table_rows VALUES
  ('INVTEXT', 1, '00000001', 'TEXT_LINE', 'Deliver to the loading dock behind the office building; the '),
  ('INVTEXT', 2, '00000001', 'TEXT_LINE', 'front desk does not sign for parcels.');
INSERT INTO table_actions VALUES ('INVTEXT', 1045, 0, NULL, 0), ('INVTEXT', 1014, 0, NULL, 0), ('INVTEXT', 1011, 0, NULL, 1);
