; Unexpected O-word 'endwhile' without 'while' ('o1')
O1 if [1]
  G0 X1
O1 endwhile
