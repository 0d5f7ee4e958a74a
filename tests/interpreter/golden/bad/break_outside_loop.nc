; Unexpected O-word 'break' without 'do, while or repeat' ('o4')
G0 X0
O4 break
