-- A small host for the RLX tests: one application, a table with header and lines, a jump
-- target, a help table, free-form tables, one document type with a stored document, the
-- suspense file, workflow rows, work units, code tables and document-text entries.
-- Users are added by the tests themselves (their passwords are hashed when stored).
INSERT INTO settings VALUES ('DocTextProgram', 'TXTPROG');
INSERT INTO applications VALUES ('FIN', 'Financials', 'FINSESS', 'HELP', 'ULMO', 0);
INSERT INTO host_messages VALUES ('G0001', 'VENDOR NOT FOUND'), ('G0002', 'QUANTITY MISSING'),
  ('G0003', 'LINE REJECTED'), ('DOC01', 'DOCUMENT SAVED'), ('DOC02', 'DOCUMENT ACCEPTED');

INSERT INTO host_tables(table_name, kind, description, ff_program) VALUES ('VEND', 'T', 'Vendors', ''), ('VLIST', 'T', 'Vendor list', ''),
  ('HELP', 'H', 'Screen help', ''), ('NOTE', 'F', 'Notes', 'FFPROG'), ('NOPROG', 'F', 'No program', '');
UPDATE host_tables SET screen_lines = 4 WHERE table_name = 'VLIST';
INSERT INTO table_fields VALUES
  ('VEND', 'VEND_ID', 'H', 1, 8), ('VEND', 'NAME', 'H', 2, 30),
  ('VEND', 'ITEM', 'L', 1, 10), ('VEND', 'QTY', 'L', 2, 5),
  ('VLIST', 'VEND_ID', 'H', 1, 8), ('VLIST', 'ITEM', 'L', 1, 10),
  ('HELP', 'TOPIC', 'H', 1, 8), ('HELP', 'HELP_TEXT', 'L', 1, 60),
  ('NOTE', 'NOTE_KEY', 'H', 1, 10), ('NOPROG', 'NOTE_KEY', 'H', 1, 10);
INSERT INTO table_header_values VALUES ('VEND', 'NAME', 'ACME');
INSERT INTO table_rows VALUES
  ('VEND', 1, 'A', 'ITEM', 'BOLTS'), ('VEND', 1, 'A', 'QTY', '10'),
  ('VEND', 2, 'A', 'ITEM', 'NUTS'), ('VEND', 2, 'A', 'QTY', '20'),
  ('VEND', 3, 'B', 'ITEM', 'SCREWS'), ('VEND', 3, 'B', 'QTY', '30'),
  ('VLIST', 1, '', 'ITEM', 'LISTED');
INSERT INTO table_actions VALUES
  ('VEND', 1001, 0, NULL, 0), ('VEND', 1004, 72, 'VLIST', 0), ('VEND', 1005, 110, NULL, 0),
  ('VEND', 1011, 36, NULL, 1);
INSERT INTO table_action_messages VALUES
  ('VEND', 1001, 1, 'G0001'), ('VEND', 1001, 2, 'G0002'), ('VEND', 1001, 3, 'G0003');
INSERT INTO help_texts VALUES ('HELP', 'VEND', 1, 'The vendor screen.'), ('HELP', 'VEND', 2, 'Enter a vendor id.');

INSERT INTO document_components VALUES ('INV', 'DOCH', 1), ('INV', 'DOCD', 2);
INSERT INTO document_fields VALUES
  ('INV', 'DOCH', 'VENDOR', 'C', 8), ('INV', 'DOCD', 'AMOUNT', 'L', 10), ('INV', 'DOCD', 'DESCR', 'L', 20);
INSERT INTO documents VALUES ('|||INV|AG|00000001|', 'INV', 'SAVED', 'W', 0),
  ('|||INV|AG|00000002|', 'INV', 'ACCPT', 'R', 0);
INSERT INTO document_lines VALUES ('|||INV|AG|00000001|', 'DOCD', 1), ('|||INV|AG|00000001|', 'DOCD', 2);
INSERT INTO document_values VALUES
  ('|||INV|AG|00000001|', 'DOCH', 0, 'VENDOR', 'V100'),
  ('|||INV|AG|00000001|', 'DOCD', 1, 'AMOUNT', '12.50'), ('|||INV|AG|00000001|', 'DOCD', 1, 'DESCR', 'PAPER'),
  ('|||INV|AG|00000001|', 'DOCD', 2, 'AMOUNT', '3.00'), ('|||INV|AG|00000001|', 'DOCD', 2, 'DESCR', 'INK');
INSERT INTO document_requests VALUES
  (59, 'store', 'SAVED', NULL, 'DOC01'), (32, 'status', 'ACCPT', 'R', 'DOC02'),
  (4, 'next', NULL, NULL, NULL), (5, 'previous', NULL, NULL, NULL), (33, 'copy', NULL, NULL, NULL),
  (42, 'none', NULL, NULL, NULL);

INSERT INTO suspense_map VALUES ('DOC_TYPE', 14, 4, 4), ('DOC_AGENCY', 18, 4, 5), ('DOC_NUMBER', 22, 12, 6),
  ('STATUS', 34, 5, 0), ('FPROCESS_CENTURY', 39, 2, 0);
INSERT INTO suspense VALUES (1, '|||INV|AG|00000001|', '', 'ORGA'), (2, '|||INV|AG|00000002|', '', 'ORGA'),
  (3, '|||INV|AG|00000003|', '', 'ORGB');
INSERT INTO suspense_values VALUES (1, 'DOC_TYPE', 'INV'), (1, 'DOC_NUMBER', '00000001'), (1, 'STATUS', 'SAVED'),
  (2, 'DOC_TYPE', 'INV'), (2, 'DOC_NUMBER', '00000002'), (2, 'STATUS', 'ACCPT'),
  (3, 'DOC_TYPE', 'INV'), (3, 'DOC_NUMBER', '00000003'), (3, 'STATUS', 'HOLD');
INSERT INTO suspense_messages VALUES (2, 1, 'G0003');

INSERT INTO work_units VALUES ('INVAG00000001', 'APPR', '|||INV|AG|00000001|', 'OPEN', 'ALICE');
INSERT INTO workflow_fields VALUES ('RULE_ID', 6), ('RULE_DESC', 20), ('DBMS_ID', 9), ('SERVER_NAME', 255),
  ('FILE_NAME', 255), ('DATABASE_SIZE', 10), ('ITEM', 4);
INSERT INTO workflow_rows VALUES ('3', 'FIN', '', 1, 0, 'RULE_ID', 'R1'), ('3', 'FIN', '', 1, 0, 'RULE_DESC', 'FIRST'),
  ('3', 'FIN', '', 2, 0, 'RULE_ID', 'R2'), ('3', 'FIN', '', 3, 0, 'RULE_ID', 'R3'),
  ('3', 'OPS', '', 1, 0, 'RULE_ID', 'R7');
-- Functions chosen by sub-function: the attachment database catalog read (27, "02") and a list
-- kept under data code 30 that sub-function "01" replaces and "02" reads.
INSERT INTO workflow_functions VALUES ('27', '02', 'R', '27 DBCT'), ('30', '01', 'C', '30 LIST'), ('30', '02', 'R', '30 LIST');
INSERT INTO workflow_rows VALUES
  ('27 DBCT', 'SUSF', '', 1, 5, 'DBMS_ID', 'DB01'), ('27 DBCT', 'SUSF', '', 1, 5, 'SERVER_NAME', ''),
  ('27 DBCT', 'SUSF', '', 1, 5, 'FILE_NAME', 'apps\a.nsf'), ('27 DBCT', 'SUSF', '', 1, 5, 'DATABASE_SIZE', '2048'),
  ('27 DBCT', 'SUSF', '', 2, 5, 'DBMS_ID', 'DB02'), ('27 DBCT', 'SUSF', '', 2, 5, 'SERVER_NAME', 'CN=Srv1'),
  ('27 DBCT', 'SUSF', '', 2, 5, 'FILE_NAME', 'b.nsf'), ('27 DBCT', 'SUSF', '', 2, 5, 'DATABASE_SIZE', '0'),
  ('30 LIST', '', '', 1, 5, 'ITEM', 'A'), ('30 LIST', '', '', 2, 5, 'ITEM', 'B');
INSERT INTO code_tables VALUES ('STATE', 'CA', 'STATE_NAME', 'CALIFORNIA'), ('STATE', 'NY', 'STATE_NAME', 'NEW YORK');
INSERT INTO document_text_index VALUES ('INV', 'AG', '00000001');

-- A table whose header names its key field: rows are read and stored by the store typed into it.
INSERT INTO host_tables(table_name, kind, description, ff_program, screen_lines, key_fields)
  VALUES ('STOCK', 'T', 'Stock by store', '', 6, 'STORE');
INSERT INTO table_fields VALUES ('STOCK', 'STORE', 'H', 1, 4), ('STOCK', 'CITY', 'H', 2, 12),
  ('STOCK', 'ITEM', 'L', 1, 10), ('STOCK', 'PRICE', 'L', 2, 8);
INSERT INTO table_rows VALUES
  ('STOCK', 1, 'S1', 'ITEM', 'PAPER'), ('STOCK', 1, 'S1', 'PRICE', '4.50'),
  ('STOCK', 2, 'S1', 'ITEM', 'TONER'), ('STOCK', 2, 'S1', 'PRICE', '61.00'),
  ('STOCK', 3, 'S10', 'ITEM', 'CHAIR'), ('STOCK', 3, 'S10', 'PRICE', '80.00');
INSERT INTO table_actions VALUES ('STOCK', 1011, 0, NULL, 1);

-- A transaction-listing module: its line fields are the map (one key element, then selection).
INSERT INTO host_tables(table_name, kind, description) VALUES ('TRNS', 'T', 'Transactions');
INSERT INTO table_fields VALUES ('TRNS', 'XKM_TRANS_TYPE', 'L', 1, 4), ('TRNS', 'XKM_TRANS_SYSTEM_ID', 'L', 2, 12),
  ('TRNS', 'STATE', 'L', 3, 2);
INSERT INTO table_rows VALUES
  ('TRNS', 1, '', 'XKM_TRANS_TYPE', 'VEND'), ('TRNS', 1, '', 'XKM_TRANS_SYSTEM_ID', '000000000001'), ('TRNS', 1, '', 'STATE', 'CA'),
  ('TRNS', 2, '', 'XKM_TRANS_TYPE', 'VEND'), ('TRNS', 2, '', 'XKM_TRANS_SYSTEM_ID', '000000000002'), ('TRNS', 2, '', 'STATE', 'NY'),
  ('TRNS', 3, '', 'XKM_TRANS_TYPE', 'PAYM'), ('TRNS', 3, '', 'XKM_TRANS_SYSTEM_ID', '000000000003'), ('TRNS', 3, '', 'STATE', 'CA');

-- Conditional messages: storing STOCK lines with 1011 needs a store and a price (1012 stores
-- without checks); storing an invoice with request 57 needs a known vendor and an amount on every line.
INSERT INTO host_messages VALUES ('S0001', 'ENTER A STORE'), ('S0002', 'ENTER A PRICE'),
  ('D0010', 'VENDOR NOT ON FILE'), ('D0011', 'AMOUNT REQUIRED');
INSERT INTO table_action_checks VALUES ('STOCK', 1011, 1, 'STORE', 'H', 'B', '', 'S0001'),
  ('STOCK', 1011, 2, 'PRICE', 'L', 'B', '', 'S0002');
INSERT INTO table_actions VALUES ('STOCK', 1012, 0, NULL, 1);
INSERT INTO document_requests VALUES (57, 'store', 'SAVED', NULL, 'DOC01');
INSERT INTO document_request_checks VALUES (57, 1, 'INV', 'DOCH', 'VENDOR', 'C', 'U', 'VENDOR', 'D0010'),
  (57, 2, 'INV', 'DOCD', 'AMOUNT', 'L', 'B', '', 'D0011');
INSERT INTO code_tables VALUES ('VENDOR', 'V100', 'VEND_NAME', 'ACME');
