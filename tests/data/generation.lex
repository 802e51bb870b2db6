; The lexicon of generation.gra.
(dog ((cat n) (stem "dog") (plural "dogs") (num sg)))
(dog ((cat v) (stem "dog") (past "dogged") (third "dogs")))
(bird ((cat n) (stem "bird") (plural "birds")))
(sheep ((cat n) (stem "sheep") (plural "sheep") (num (*or* sg pl))))
(bark ((cat v) (stem "bark") (past "barked") (third "barks")))
(sing ((cat v) (stem "sing") (past "sang") (third "sings") (agr ((num (*not* du))))))
(go ((cat v) (stem "go") (past "went") (third "goes")))
