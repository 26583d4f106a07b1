-- The demo host's workflow rules: FIN's invoice and payment workflows (more rules than one page
-- of fifty) and HR's hiring workflow. ADMIN administers both applications' workflows, DEMO only
-- FIN's, so DEMO's HR connection is refused by the workflow sign-on.
INSERT INTO wf_administrators VALUES ('ADMIN', 'FIN'), ('ADMIN', 'HR'), ('DEMO', 'FIN');
INSERT INTO wf_processes(process_id, logical_name, process_name, work_category, work_type, sec1_code, sec2_code, seq) VALUES
  ('INVOICE', 'FIN', 'Vendor invoices', 'FINV', 'INV', '', '', 1),
  ('PAYMENT', 'FIN', 'Payments', 'FINV', 'PAY', '', '', 2),
  ('REFUND', 'FIN', 'Refunds', 'FREF', 'REF', '', '', 3),
  ('HIRING', 'HR', 'Hiring', 'HRWK', 'HIRE', '', '', 1);
INSERT INTO wf_stages(process_id, stage_id, stage_name, initial_stage_flag, seq) VALUES
  ('INVOICE', 'ENTRY', 'Entry', 'Y', 1), ('INVOICE', 'APPROVE', 'Approval', 'N', 2), ('INVOICE', 'PAYOUT', 'Payout', 'N', 3),
  ('PAYMENT', 'ENTRY', 'Entry', 'Y', 1), ('PAYMENT', 'RELEASE', 'Release', 'N', 2),
  ('REFUND', 'ENTRY', 'Entry', 'Y', 1),
  ('HIRING', 'REQUEST', 'Request', 'Y', 1), ('HIRING', 'APPROVE', 'Approval', 'N', 2);
-- Twenty rules in each FIN stage, three in each HR stage.
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20)
INSERT INTO wf_rules(process_id, stage_id, rule_id, rule_name, seq, work_category, work_type, sequence_num)
  SELECT s.process_id, s.stage_id, printf('R%03d', n.i), printf('%s rule %d', s.stage_name, n.i), n.i,
         p.work_category, p.work_type, printf('%04d', n.i)
  FROM wf_stages s JOIN wf_processes p ON p.process_id = s.process_id JOIN n
  WHERE p.logical_name = 'FIN' OR n.i <= 3;
-- The work categories the rule designer offers (data code 3).
INSERT INTO workflow_rows VALUES
  ('3', '', '', 3, 5, 'WORK_CATEGORY', 'FINV'), ('3', '', '', 3, 5, 'CATEGORY_DESC', 'Invoices and payments'),
  ('3', '', '', 4, 5, 'WORK_CATEGORY', 'FREF'), ('3', '', '', 4, 5, 'CATEGORY_DESC', 'Refunds'),
  ('3', '', '', 5, 5, 'WORK_CATEGORY', 'HRWK'), ('3', '', '', 5, 5, 'CATEGORY_DESC', 'Personnel');
-- Every rule routes its work to a worker (DEMO, priority 5); every rule but the last of each FIN stage tests the
-- amount, and that last rule is the stage's default rule.
UPDATE wf_rules SET sequence_num = '9999' WHERE rule_id = 'R020';
INSERT INTO wf_rule_nodes(process_id, stage_id, rule_id, list, seq, node_type, component)
  SELECT process_id, stage_id, rule_id, 'A', 1, 4, 'WACT' FROM wf_rules;
INSERT INTO wf_rule_node_fields(process_id, stage_id, rule_id, list, seq, name, value)
  SELECT process_id, stage_id, rule_id, 'A', 1, 'RULE_ACTION', '3' FROM wf_rules
  UNION ALL SELECT process_id, stage_id, rule_id, 'A', 1, 'WORK_DEST_ID', 'DEMO' FROM wf_rules
  UNION ALL SELECT process_id, stage_id, rule_id, 'A', 1, 'WORK_DEST_TYPE', 'WRKR' FROM wf_rules
  UNION ALL SELECT process_id, stage_id, rule_id, 'A', 1, 'WORK_DEST_ID_IND', 'V' FROM wf_rules
  UNION ALL SELECT process_id, stage_id, rule_id, 'A', 1, 'ROUTING_PRIORITY', '5' FROM wf_rules;
INSERT INTO wf_rule_nodes(process_id, stage_id, rule_id, list, seq, node_type, component)
  SELECT process_id, stage_id, rule_id, 'C', 1, 2, 'WRUL' FROM wf_rules WHERE sequence_num <> '9999';
INSERT INTO wf_rule_node_fields(process_id, stage_id, rule_id, list, seq, name, value)
  SELECT process_id, stage_id, rule_id, 'C', 1, 'LEFT_FIELD', 'AMOUNT' FROM wf_rules WHERE sequence_num <> '9999'
  UNION ALL SELECT process_id, stage_id, rule_id, 'C', 1, 'LEFT_FIELD_TYPE', 'F' FROM wf_rules WHERE sequence_num <> '9999'
  UNION ALL SELECT process_id, stage_id, rule_id, 'C', 1, 'CONDITION_CODE', 'GE' FROM wf_rules WHERE sequence_num <> '9999'
  UNION ALL SELECT process_id, stage_id, rule_id, 'C', 1, 'RIGHT_FIELD', CAST(CAST(seq AS INTEGER) * 100 AS TEXT)
    FROM wf_rules WHERE sequence_num <> '9999';
-- Conditions and actions carry their rule's work category and type, as the designer makes them.
INSERT INTO wf_rule_node_fields(process_id, stage_id, rule_id, list, seq, name, value)
  SELECT n.process_id, n.stage_id, n.rule_id, n.list, n.seq, 'WORK_CATEGORY', r.work_category
    FROM wf_rule_nodes n JOIN wf_rules r USING (process_id, stage_id, rule_id)
  UNION ALL SELECT n.process_id, n.stage_id, n.rule_id, n.list, n.seq, 'WORK_TYPE', r.work_type
    FROM wf_rule_nodes n JOIN wf_rules r USING (process_id, stage_id, rule_id);

-- Action messages of the rule designer: message templates (13 "02" read by id or page by page;
-- 13 "01" stores a new template and numbers it), typed subjects and texts of actions (20 "02",
-- "04"), read by their MESSAGE_ID.
INSERT INTO workflow_fields VALUES ('MESSAGE_ID', 8), ('MESSAGE_ID_IND', 1), ('MESSAGE_STRING', 555),
  ('MESSAGE_SUBJECT', 255), ('MESSAGE_TEXT', 555);
INSERT INTO workflow_functions VALUES ('13', '01', 'A', '13 WMSG');
INSERT INTO workflow_rows VALUES
  ('13 WMSG', '', '', 1, 5, 'MESSAGE_ID', '00000001'), ('13 WMSG', '', '', 1, 5, 'MESSAGE_STRING', 'Invoice waiting for approval'),
  ('13 WMSG', '', '', 2, 5, 'MESSAGE_ID', '00000002'), ('13 WMSG', '', '', 2, 5, 'MESSAGE_STRING', 'Payment released'),
  ('20 WAMS', '', '', 1, 5, 'MESSAGE_ID', 'S0001'), ('20 WAMS', '', '', 1, 5, 'MESSAGE_SUBJECT', 'Approval needed'),
  ('20 WAMT', '', '', 1, 5, 'MESSAGE_ID', 'T0001'),
  ('20 WAMT', '', '', 1, 5, 'MESSAGE_TEXT', 'Please approve the attached invoice.'),
-- The stages of the invoice workflow and FIN's processes, as the stage and process windows list them.
  ('25 WSTG', '', '', 2, 5, 'STAGE_ID', 'ENTRY'), ('25 WSTG', '', '', 2, 5, 'STAGE_NAME', 'Entry'),
  ('25 WSTG', '', '', 2, 5, 'PROCESS_ID', 'INVOICE'),
  ('25 WSTG', '', '', 3, 5, 'STAGE_ID', 'APPROVE'), ('25 WSTG', '', '', 3, 5, 'STAGE_NAME', 'Approval'),
  ('25 WSTG', '', '', 3, 5, 'PROCESS_ID', 'INVOICE'),
  ('25 WSTG', '', '', 4, 5, 'STAGE_ID', 'PAYOUT'), ('25 WSTG', '', '', 4, 5, 'STAGE_NAME', 'Payout'),
  ('25 WSTG', '', '', 4, 5, 'PROCESS_ID', 'INVOICE'),
  ('26 WPRO', '', '', 2, 5, 'PROCESS_ID', 'INVOICE'), ('26 WPRO', '', '', 2, 5, 'PROCESS_NAME', 'Vendor invoices'),
  ('26 WPRO', '', '', 3, 5, 'PROCESS_ID', 'PAYMENT'), ('26 WPRO', '', '', 3, 5, 'PROCESS_NAME', 'Payments');
-- The condition window's work variables (data code 6) and transaction fields (data code 24) of the
-- invoice work type, keyed by work category and type.
INSERT INTO workflow_fields VALUES ('WORK_VAR_TYPE', 2), ('FIELD_TYPE', 2);
INSERT INTO workflow_rows VALUES
  ('6', 'FINV', 'INV', 1, 5, 'WORK_VARIABLE', 'INVOICE_TOTAL'), ('6', 'FINV', 'INV', 1, 5, 'WORK_VAR_TYPE', 'NM'),
  ('6', 'FINV', 'INV', 2, 5, 'WORK_VARIABLE', 'VENDOR_NUMBER'), ('6', 'FINV', 'INV', 2, 5, 'WORK_VAR_TYPE', 'AN'),
  ('24', 'FINV', 'INV', 1, 5, 'FIELD_LOC', 'H'), ('24', 'FINV', 'INV', 1, 5, 'FIELD_NAME', 'TOTAL'),
  ('24', 'FINV', 'INV', 1, 5, 'FIELD_TYPE', 'PD'),
  ('24', 'FINV', 'INV', 2, 5, 'FIELD_LOC', 'L'), ('24', 'FINV', 'INV', 2, 5, 'FIELD_NAME', 'LINE_AMOUNT'),
  ('24', 'FINV', 'INV', 2, 5, 'FIELD_TYPE', 'NM');
