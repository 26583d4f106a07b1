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
