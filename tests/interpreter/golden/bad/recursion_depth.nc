; O-word 'call' has too many levels ('o1')
O1 sub
  O1 call
O1 endsub
O1 call
