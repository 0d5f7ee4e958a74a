; Unexpected O-word 'endsub' without 'sub' ('o5')
G0 X0
O5 endsub
